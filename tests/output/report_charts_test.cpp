// The report's charts of the bundled examples: what is shaded, marked and
// drawn dashed on the deviation, the tolerance envelope of the readings
// against the exact reflection of a zone whose slope is one Airy radius off,
// and the star image against the Strehl ratio.
#include "report/report_charts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/bessel.h"
#include "support/example_results.h"

namespace {

std::string ExamplePath(const std::string& name) {
  return std::string(ZONAL_SOURCE_DIR) + "/examples/" + name + ".txt";
}

class ReportCharts : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
};

const ChartSeries* SeriesNamed(const Chart& chart, const std::string& label) {
  for (const ChartSeries& s : chart.series) {
    if (s.label == label) return &s;
  }
  return nullptr;
}

struct SpanCase {
  const char* example;
  std::vector<ChartSpan> spans;  // from, to, label
  std::vector<double> marks;
};

TEST_F(ReportCharts, DeviationShadesTheHoleAndTheStretchesBeyondTheZones) {
  const std::string hole = "hole";
  const std::string beyond = "extrapolated (outside the zones)";
  const SpanCase cases[] = {
      // No hole: the centre up to the first zone and the edge past the last.
      {"foucault-moving",
       {{0.0, 15.0, beyond, ""}, {94.0, 100.0, beyond, ""}},
       {15, 28, 40, 50, 60, 70, 79, 87, 94}},
      // A hole and the first zone beyond its rim.
      {"poorman-moving-hole",
       {{0.0, 25.0, hole, ""}, {25.0, 30.0, beyond, ""}, {97.0, 100.0, beyond, ""}},
       {30, 40, 50, 60, 68, 76, 84, 91, 97}},
      // The first zone inside the hole: nothing between them is extrapolated.
      {"foucault-8inch", {{0.0, 25.0, hole, ""}, {95.0, 101.6, beyond, ""}}, {20, 45, 70, 95}},
  };
  for (const SpanCase& c : cases) {
    const RunResults r = ResultsOfMeasurementFile(ExamplePath(c.example));
    const Chart chart = DeviationChart(r);
    ASSERT_EQ(chart.spans.size(), c.spans.size()) << c.example;
    for (std::size_t i = 0; i < c.spans.size(); ++i) {
      EXPECT_NEAR(chart.spans[i].from, c.spans[i].from, 1e-9) << c.example << " span " << i;
      EXPECT_NEAR(chart.spans[i].to, c.spans[i].to, 1e-9) << c.example << " span " << i;
      EXPECT_EQ(chart.spans[i].label, c.spans[i].label) << c.example << " span " << i;
    }
    ASSERT_EQ(chart.marks.size(), c.marks.size()) << c.example;
    for (std::size_t i = 0; i < c.marks.size(); ++i) {
      EXPECT_NEAR(chart.marks[i], c.marks[i], 1e-9) << c.example << " mark " << i;
    }
    EXPECT_EQ(chart.marksLabel, "measured zone");

    // Solid from the first zone to the last, dashed from the grid's ends to them.
    const ChartSeries* measured = SeriesNamed(chart, "surface deviation");
    const ChartSeries* inner = SeriesNamed(chart, "extrapolated");
    ASSERT_TRUE(measured && inner) << c.example;
    EXPECT_EQ(measured->kind, ChartSeries::Kind::line);
    EXPECT_EQ(inner->kind, ChartSeries::Kind::dashedLine);
    EXPECT_EQ(measured->points.front().x, c.marks.front()) << c.example;
    EXPECT_EQ(measured->points.back().x, c.marks.back()) << c.example;
    EXPECT_EQ(inner->points.back().x, c.marks.front()) << c.example;
    for (const ChartPoint& p : measured->points) {
      EXPECT_GE(p.x, c.marks.front()) << c.example;
      EXPECT_LE(p.x, c.marks.back()) << c.example;
      EXPECT_LE(std::fabs(p.y), std::max(-chart.y.lo, chart.y.hi)) << c.example;
    }
    EXPECT_EQ(SeriesNamed(chart, "80 % band"), nullptr) << "a band without a confidence statement";
  }
}

TEST_F(ReportCharts, DeviationDrawsTheBandOfAConfidenceStatementInItsRange) {
  RunResults r = ResultsOfMeasurementFile(ExamplePath("foucault-moving"));
  ConfidenceFigures c;
  for (const ProfilePoint& p : r.profile) {
    c.bandLowNm.push_back(p.deviationNm - 40.0L);
    c.bandHighNm.push_back(p.deviationNm + 40.0L);
  }
  r.confidence = c;
  const Chart chart = DeviationChart(r);
  const ChartSeries* band = SeriesNamed(chart, "80 % band");
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->kind, ChartSeries::Kind::band);
  ASSERT_EQ(band->points.size(), r.profile.size());
  ASSERT_EQ(band->upper.size(), r.profile.size());
  for (std::size_t i = 0; i < r.profile.size(); ++i) {
    EXPECT_GE(band->points[i].y, chart.y.lo) << "point " << i;
    EXPECT_LE(band->upper[i], chart.y.hi) << "point " << i;
  }
}

// The axial reading of a zone of the parabola z = y^2 / (2 R) whose slope is
// y / R + delta, found by tracing the light: for a source moving with the
// knife-edge the returning light runs along the normal, which meets the axis
// at the reading; for a fixed source at distance s on the axis the reflected
// ray meets the axis there.
double ExactReading(double y, double R, double delta, bool fixedSource, double s) {
  const double z = y * y / (2.0 * R);
  const double m = y / R + delta;
  const double length = std::hypot(m, 1.0);
  const double nr = -m / length;  // unit normal, towards the axis and the centre of curvature
  const double nz = 1.0 / length;
  if (!fixedSource) return z + y / m;
  double dr = y;  // from the source (0, s) to the zone (y, z)
  double dz = z - s;
  const double d = std::hypot(dr, dz);
  dr /= d;
  dz /= d;
  const double dn = dr * nr + dz * nz;
  const double rr = dr - 2.0 * dn * nr;
  const double rz = dz - 2.0 * dn * nz;
  return z + (-y / rr) * rz;
}

struct EnvelopeCase {
  const char* example;
  bool envelope;
};

TEST_F(ReportCharts, ReadingEnvelopeIsTheShiftOfAZoneTurnedByOneAiryRadius) {
  const EnvelopeCase cases[] = {
      {"foucault-moving", true}, {"foucault-fixed", true},       {"foucault-8inch", true},
      {"caustic-moving", false}, {"caustic-fixed", false},       {"poorman-moving", false},
      {"poorman-fixed", false},  {"poorman-moving-hole", false},
  };
  for (const EnvelopeCase& c : cases) {
    const RunResults r = ResultsOfMeasurementFile(ExamplePath(c.example));
    const Chart chart = ReadingChart(r);
    const ChartSeries* upper = SeriesNamed(chart, "tolerance |λf/ρ| = 1");
    ASSERT_EQ(upper != nullptr, c.envelope) << c.example;
    const ChartSeries* measured = SeriesNamed(chart, "measured − expected");
    ASSERT_NE(measured, nullptr) << c.example;
    ASSERT_EQ(measured->points.size(), r.zones.size()) << c.example;
    if (!upper) continue;
    // One Airy radius in the focal plane, 1.22 lambda f / D, is a slope error
    // of rho / (2 f): reflection turns the light by twice the slope error.
    const double f = double(r.figures.focalLength);
    const double R = double(r.figures.curvatureRadius);
    const double rho = 1.22 * 0.00055 * f / double(r.diameter);
    const bool fixedSource = r.sourceMode == SourceMode::fixed;
    const double s = double(r.sourceDistance);
    double worst = 0.0;
    double worstAt = 0.0;
    for (const ChartPoint& p : upper->points) {
      const double y = p.x;
      const double shift = std::fabs(ExactReading(y, R, rho / (2.0 * f), fixedSource, s) -
                                     ExactReading(y, R, 0.0, fixedSource, s));
      // First order in the zone's angle y / R (at most 0.05 here).
      const double off = std::fabs(p.y - shift) / shift;
      if (off > worst) {
        worst = off;
        worstAt = y;
      }
    }
    EXPECT_LT(worst, 0.01) << c.example << ": worst at " << worstAt << " mm";
  }
}

TEST_F(ReportCharts, AberrationShowsTheLimitsAndTheProfileCurve) {
  const RunResults r = ResultsOfMeasurementFile(ExamplePath("foucault-moving"));
  const Chart chart = AberrationChart(r);
  const ChartSeries* limit = SeriesNamed(chart, "limit ±1");
  const ChartSeries* curve = SeriesNamed(chart, "from the 1 mm profile");
  ASSERT_TRUE(limit && curve);
  EXPECT_EQ(limit->points.front().y, 1.0);
  EXPECT_EQ(curve->points.size(), r.profile.size());
  EXPECT_LE(chart.y.lo, -1.0);
  EXPECT_GE(chart.y.hi, 1.0);
}

// The centre of the star image relative to a perfect mirror's is the Strehl
// ratio, which the pupil integral gives on a path of its own.
TEST_F(ReportCharts, StarImageStartsAtTheStrehlRatioOnALogarithmicScale) {
  for (const char* example : {"foucault-8inch", "caustic-fixed", "poorman-moving-hole"}) {
    const RunResults r = ResultsOfMeasurementFile(ExamplePath(example));
    const Chart chart = FarFieldChart(r);
    EXPECT_TRUE(chart.y.logarithmic) << example;
    EXPECT_EQ(chart.y.hi, 1.0) << example;
    EXPECT_GE(chart.y.lo, 1e-5) << example;
    const ChartSeries* mirror = SeriesNamed(chart, "mirror");
    // "annular" only with a hole.
    const ChartSeries* perfect =
        SeriesNamed(chart, r.hole > 0.0L ? "perfect annular aperture" : "perfect aperture");
    ASSERT_TRUE(mirror && perfect) << example;
    EXPECT_EQ(mirror->points.front().x, 0.0) << example;
    EXPECT_NEAR(mirror->points.front().y, double(r.figures.strehl), 1e-3) << example;
    EXPECT_NEAR(perfect->points.front().y, 1.0, 1e-12) << example;
    EXPECT_EQ(mirror->points.back().x, double(r.farField.back().angleArcsec)) << example;
  }
}

TEST_F(ReportCharts, EncircledEnergyRisesToMostOfTheLightInPercent) {
  const RunResults r = ResultsOfMeasurementFile(ExamplePath("caustic-fixed"));
  const Chart chart = EncircledEnergyChart(r);
  EXPECT_EQ(chart.y.lo, 0.0);
  EXPECT_EQ(chart.y.hi, 100.0);
  const ChartSeries* mirror = SeriesNamed(chart, "mirror");
  const ChartSeries* perfect = SeriesNamed(chart, "perfect aperture");  // no hole
  ASSERT_TRUE(mirror && perfect);
  EXPECT_EQ(mirror->points.front().y, 0.0);
  EXPECT_GT(perfect->points.back().y, 95.0);
  // An imperfect mirror keeps less of its light near the centre.
  EXPECT_LT(mirror->points[10].y, perfect->points[10].y);
}

}  // namespace

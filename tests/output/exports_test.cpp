// The exports of the bundled examples read back: the CSV parsed, the
// wavefront grid read by a small reader of its own and compared with the
// profile, the JSON parsed with its numbers exact; and the zones' transverse
// aberration against the exact slope of the mirror the examples were made
// from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "exports/csv_export.h"
#include "exports/json_export.h"
#include "exports/wft_export.h"
#include "images/mtf.h"
#include "numerics/bessel.h"
#include "optics/conic_profile_fit.h"
#include "report/report_html.h"
#include "results/run_results.h"
#include "results/target_results.h"
#include "support/exact_mirror.h"
#include "support/example_results.h"

namespace {

const char* const kExamples[] = {
    "foucault-8inch", "foucault-moving",     "foucault-fixed",
    "caustic-moving", "caustic-fixed",       "poorman-moving",
    "poorman-fixed",  "poorman-moving-hole", "foucault-hyperboloid",
};

std::string ExamplePath(const std::string& name) {
  return std::string(ZONAL_SOURCE_DIR) + "/examples/" + name + ".txt";
}

class Exports : public testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
  RunResults Results() const { return ResultsOfMeasurementFile(ExamplePath(GetParam())); }
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// The largest change of the deviation between neighbouring grid samples: how
// far a value between them can lie from the nearer one.
ExtReal LargestStepNm(const RunResults& r) {
  ExtReal largest = 0.0L;
  for (std::size_t i = 1; i < r.profile.size(); ++i) {
    largest = std::max(largest, std::fabs(r.profile[i].deviationNm - r.profile[i - 1].deviationNm));
  }
  return largest;
}

TEST_P(Exports, CsvReadsBackAsTheProfileOnItsGrid) {
  const RunResults r = Results();
  const std::string csv = CsvExport(r);
  ASSERT_EQ(csv.substr(0, csv.find("\r\n")), "radius_mm,height_mm,deviation_nm");
  const std::vector<std::string> lines = Split(csv, '\n');
  ASSERT_EQ(lines.size(), r.profile.size() + 1);
  for (std::size_t i = 0; i < r.profile.size(); ++i) {
    const std::string& line = lines[i + 1];
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r') << "row " << i;
    const std::vector<std::string> fields = Split(line.substr(0, line.size() - 1), ',');
    ASSERT_EQ(fields.size(), 3u) << line;
    EXPECT_NEAR(std::strtod(fields[0].c_str(), nullptr), double(r.profile[i].r), 0.0005) << line;
    EXPECT_NEAR(std::strtod(fields[1].c_str(), nullptr), double(r.profile[i].z), 5e-10) << line;
    EXPECT_NEAR(std::strtod(fields[2].c_str(), nullptr), double(r.profile[i].deviationNm), 5e-5)
        << line;
  }
}

TEST_P(Exports, CsvAddsTheBandColumnsWhenABandExists) {
  RunResults r = Results();
  ConfidenceFigures c;
  for (const ProfilePoint& p : r.profile) {
    c.bandLowNm.push_back(p.deviationNm - 1.0L);
    c.bandHighNm.push_back(p.deviationNm + 1.0L);
  }
  r.confidence = c;
  const std::vector<std::string> lines = Split(CsvExport(r), '\n');
  EXPECT_EQ(lines[0], "radius_mm,height_mm,deviation_nm,band_low_nm,band_high_nm\r");
  const std::vector<std::string> last = Split(lines.back(), ',');
  ASSERT_EQ(last.size(), 5u);
  EXPECT_NEAR(std::strtod(last[3].c_str(), nullptr), double(r.profile.back().deviationNm - 1.0L),
              5e-5);
}

// The grid file as an interferometry tool reads it: header, values, trailer.
struct WavefrontFile {
  int width = 0;
  int height = 0;
  std::vector<double> values;  // internal rows, row 0 at the bottom
  std::vector<std::string> trailer;
  double at(int col, int row) const {
    return values[std::size_t(row) * std::size_t(width) + std::size_t(col)];
  }
};

WavefrontFile ReadWavefront(const std::string& text) {
  WavefrontFile w;
  std::istringstream in(text);
  in >> w.width >> w.height;
  EXPECT_TRUE(in) << "no header";
  std::vector<double> fileOrder(std::size_t(w.width) * std::size_t(w.height));
  for (double& v : fileOrder) in >> v;
  EXPECT_TRUE(in) << "a grid value did not read as a number";
  w.values.resize(fileOrder.size());
  // The file's first row is the top of the picture, internal row height - 1.
  for (int fileRow = 0; fileRow < w.height; ++fileRow) {
    for (int col = 0; col < w.width; ++col) {
      w.values[std::size_t(w.height - 1 - fileRow) * std::size_t(w.width) + std::size_t(col)] =
          fileOrder[std::size_t(fileRow) * std::size_t(w.width) + std::size_t(col)];
    }
  }
  std::string line;
  std::getline(in, line);  // the rest of the last value's line
  while (std::getline(in, line)) w.trailer.push_back(line);
  return w;
}

TEST_P(Exports, WavefrontGridHoldsTheProfileSpunAboutTheAxis) {
  const RunResults r = Results();
  const std::string text = WftExport(r);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const WavefrontFile w = ReadWavefront(text);
  ASSERT_EQ(w.width, 405);
  ASSERT_EQ(w.height, 405);
  const double a = double(r.diameter / 2.0L);
  const double b = double(r.hole / 2.0L);
  const double mmPerPixel = a / 200.0;

  std::vector<std::string> expected = {"outside ellipse 202 202 200 200"};
  if (b > 0.0) {
    std::ostringstream hole;
    hole.setf(std::ios::fixed);
    hole.precision(2);
    hole << "obstruction ellipse 202 202 " << b / mmPerPixel << " " << b / mmPerPixel;
    expected.push_back(hole.str());
  }
  for (const char* key : {"DIAM ", "ROC ", "Lambda 550", "Do Not use null1", "nulled"}) {
    const auto found = std::find_if(w.trailer.begin(), w.trailer.end(),
                                    [&](const std::string& l) { return l.rfind(key, 0) == 0; });
    EXPECT_NE(found, w.trailer.end()) << "no trailer line " << key;
  }
  for (const std::string& line : expected) {
    EXPECT_NE(std::find(w.trailer.begin(), w.trailer.end(), line), w.trailer.end()) << line;
  }
  const auto diam = std::find_if(w.trailer.begin(), w.trailer.end(),
                                 [](const std::string& l) { return l.rfind("DIAM ", 0) == 0; });
  ASSERT_NE(diam, w.trailer.end());
  EXPECT_NEAR(std::stod(diam->substr(5)), double(r.diameter), 0.0005);
  const auto roc = std::find_if(w.trailer.begin(), w.trailer.end(),
                                [](const std::string& l) { return l.rfind("ROC ", 0) == 0; });
  ASSERT_NE(roc, w.trailer.end());
  EXPECT_NEAR(std::stod(roc->substr(4)), double(r.figures.curvatureRadius), 0.0005);

  // Each pixel against the profile sample nearest its radius: twice the
  // surface deviation in waves of 550 nm, within one grid step's change
  // (the value lies between two samples) and the 6 digits written.
  const double step = double(LargestStepNm(r));
  double worst = 0.0;
  int worstCol = 0, worstRow = 0;
  for (int row = 0; row < w.height; ++row) {
    for (int col = 0; col < w.width; ++col) {
      const double radius = std::hypot(col - 202.0, row - 202.0) * mmPerPixel;
      const double v = w.at(col, row);
      if (radius > a + 1e-9 || radius < b - 1e-9) {
        ASSERT_EQ(v, 0.0) << "outside the pupil at " << col << ", " << row;
        continue;
      }
      // Inside, an exact 0 would read as a missing point.
      ASSERT_NE(v, 0.0) << "exact zero inside the pupil at " << col << ", " << row;
      const auto nearest = std::min_element(
          r.profile.begin(), r.profile.end(), [&](const ProfilePoint& p, const ProfilePoint& q) {
            return std::fabs(double(p.r) - radius) < std::fabs(double(q.r) - radius);
          });
      const double expectedWaves = double(nearest->deviationNm) * 2.0 / 550.0;
      const double off = std::fabs(v - expectedWaves) - (step * 2.0 / 550.0 + std::fabs(v) * 1e-5);
      if (off > worst) {
        worst = off;
        worstCol = col;
        worstRow = row;
      }
    }
  }
  EXPECT_LE(worst, 1e-9) << "worst at pixel " << worstCol << ", " << worstRow;
  // The spin is symmetric: the four quadrants agree.
  EXPECT_EQ(w.at(202 + 37, 202 + 91), w.at(202 - 37, 202 - 91));
  EXPECT_EQ(w.at(202 + 37, 202 + 91), w.at(202 + 91, 202 - 37));
}

TEST_P(Exports, JsonHoldsTheRequiredKeysWithExactNumbers) {
  const RunResults r = Results();
  const nlohmann::json doc = nlohmann::json::parse(JsonExport(r));
  EXPECT_EQ(doc.at("zonal_version"), "test");
  const nlohmann::json& input = doc.at("input");
  EXPECT_EQ(input.at("title"), r.title);
  EXPECT_EQ(input.at("diameter_mm").get<double>(), double(r.diameter));
  EXPECT_EQ(input.at("hole_mm").get<double>(), double(r.hole));
  if (r.sourceMode == SourceMode::moving) {
    EXPECT_EQ(input.at("source"), "moving");
  } else {
    EXPECT_EQ(input.at("source_distance_mm").get<double>(), double(r.sourceDistance));
  }
  ASSERT_EQ(input.at("zones").size(), r.zones.size());
  EXPECT_EQ(input.at("zones").back().at("axial_mm").get<double>(), double(r.zones.back().axial));
  const nlohmann::json& results = doc.at("results");
  EXPECT_EQ(results.at("focal_length_mm").get<double>(), double(r.figures.focalLength));
  EXPECT_EQ(results.at("conic_constant").get<double>(), double(r.figures.conicConstant));
  EXPECT_EQ(results.at("strehl").get<double>(), double(r.figures.strehl));
  EXPECT_EQ(results.at("pv_nm").get<double>(), double(r.figures.pvNm));
  EXPECT_EQ(results.at("rms_waves").get<double>(), double(r.figures.rmsWaves));
  ASSERT_EQ(doc.at("profile").size(), r.profile.size());
  EXPECT_EQ(doc.at("profile")[5].at("deviation_nm").get<double>(),
            double(r.profile[5].deviationNm));
  ASSERT_EQ(doc.at("far_field").size(), 99u);
  EXPECT_EQ(doc.at("far_field")[98].at("angle_arcsec").get<double>(),
            double(r.farField[98].angleArcsec));
  EXPECT_FALSE(doc.contains("confidence"));
  EXPECT_FALSE(doc.contains("target"));
}

// A statement whose trials mostly failed gives no interval in the exports:
// the JSON says why, the report shows no interval column.
TEST_P(Exports, AStatementWithoutIntervalsSaysWhy) {
  RunResults r = Results();
  r.noConfidence = "every trial failed to reduce";
  const nlohmann::json doc = nlohmann::json::parse(JsonExport(r));
  EXPECT_EQ(doc.at("confidence"), nlohmann::json({{"none", "every trial failed to reduce"}}));
  EXPECT_EQ(ReportHtml(r).find("% interval"), std::string::npos);
}

TEST_P(Exports, ThePerfectPatternHoldsMostOfItsLightWithinTheTable) {
  const RunResults r = Results();
  ASSERT_EQ(r.farField.size(), 99u);
  EXPECT_EQ(r.farField[0].perfectEnergy, 0.0L);
  for (std::size_t j = 1; j < r.farField.size(); ++j) {
    EXPECT_GE(r.farField[j].perfectEnergy, r.farField[j - 1].perfectEnergy) << "row " << j;
  }
  // Beyond the ninth ring of a full disc about 98 % of the light is in.
  EXPECT_GT(r.farField.back().perfectEnergy, 0.95L);
  EXPECT_LT(r.farField.back().perfectEnergy, 1.0L);
}

INSTANTIATE_TEST_SUITE_P(Examples, Exports, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The examples other than the 8 inch mirror are the exact readings of one
// known mirror: its slope against the reduced parabola gives the transverse
// aberration that each zone must show. The knife-edge and caustic tests read
// the slope of a zone and recover it closely; the poor man's caustic reads
// only the curvature, whose integral leaves the slope uncertain by a constant
// and the ring smoothed (some 0.15 to 0.7 of an Airy radius here), so those
// examples would test the reduction rather than the aberration, and are left
// out.
struct RingExample {
  const char* name;
  bool withHole;
};

class RingMirror : public testing::TestWithParam<RingExample> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
};

TEST_P(RingMirror, ZoneAberrationIsTwiceTheFocalLengthTimesTheSlopeError) {
  const RunResults r = ResultsOfMeasurementFile(ExamplePath(GetParam().name));
  const MirrorShape mirror = RingedParaboloidExampleMirror(GetParam().withHole);
  const ExtReal c2 = 0.5L / r.figures.curvatureRadius;
  const ExtReal rho = r.figures.airyRadiusMm;
  ExtReal largest = 0.0L;
  for (const ZoneResult& z : r.zones) {
    const ExtReal slopeError = SurfaceSlope(mirror, z.radius) - 2.0L * c2 * z.radius;
    largest = std::max(largest, std::fabs(2.0L * r.figures.focalLength * slopeError / rho));
  }
  ASSERT_GT(largest, 0.05L) << "the ring shows no aberration: the test would prove nothing";
  // First order in the zone's angle y/R (at most 0.05 here) and in the slope
  // error: a few per cent of the largest value.
  const ExtReal tolerance = 0.08L * largest;
  for (const ZoneResult& z : r.zones) {
    const ExtReal slopeError = SurfaceSlope(mirror, z.radius) - 2.0L * c2 * z.radius;
    // The field's sign: a steeper zone focuses short, negative.
    const ExtReal exact = -2.0L * r.figures.focalLength * slopeError / rho;
    EXPECT_NEAR(double(z.lambdaFOverRho), double(exact), double(tolerance))
        << GetParam().name << " zone at " << double(z.radius) << " mm";
  }
  // Between the zones the fitted readings follow the mirror; beyond them they
  // are extrapolated and need not.
  for (const ProfilePoint& p : r.profile) {
    if (!p.hasReadings || p.r < r.zones.front().radius || p.r > r.zones.back().radius) continue;
    const ExtReal slopeError = SurfaceSlope(mirror, p.r) - 2.0L * c2 * p.r;
    const ExtReal exact = -2.0L * r.figures.focalLength * slopeError / rho;
    EXPECT_NEAR(double(p.lambdaFOverRho), double(exact), double(2.0L * tolerance))
        << GetParam().name << " profile at " << double(p.r) << " mm";
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, RingMirror,
                         testing::Values(RingExample{"foucault-moving", false},
                                         RingExample{"foucault-fixed", false},
                                         RingExample{"caustic-moving", false},
                                         RingExample{"caustic-fixed", false}),
                         [](const testing::TestParamInfo<RingExample>& param) {
                           std::string name = param.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace

namespace {

// Writes the report and the JSON document of the 8 inch mirror with a
// confidence statement, as a run with reading sets makes one (intervals
// beside the figures, a band on the chart), into the directory named by
// ZONAL_EXPORT_DIR, for the checks that read the files as other programs
// would (xmllint, a JSON Schema validator, a browser); skipped without it.
TEST(ExportFiles, WithAConfidenceStatement) {
  const char* dir = std::getenv("ZONAL_EXPORT_DIR");
  if (!dir) GTEST_SKIP() << "ZONAL_EXPORT_DIR not set";
  ASSERT_TRUE(BuildBesselTables());
  std::filesystem::create_directories(dir);
  RunResults r = ResultsOfMeasurementFile(ExamplePath("foucault-8inch"));
  ConfidenceFigures c;
  const auto spread = [](ExtReal v, ExtReal d) {
    return FigureSpread{v, v, v - d, v + d, v - 2 * d, v + 2 * d};
  };
  c.focalLength = spread(r.figures.focalLength, 0.4L);
  c.curvatureRadius = spread(r.figures.curvatureRadius, 0.8L);
  c.conicRadius = spread(r.figures.conicRadius, 0.8L);
  c.conicConstant = spread(r.figures.conicConstant, 0.04L);
  c.pvNm = spread(r.figures.pvNm, 1.5L);
  c.rmsNm = spread(r.figures.rmsNm, 0.3L);
  c.pvWaves = spread(r.figures.pvWaves, 0.005L);
  c.rmsWaves = spread(r.figures.rmsWaves, 0.001L);
  c.strehl = spread(r.figures.strehl, 0.0L);
  for (const ProfilePoint& p : r.profile) {
    c.bandLowNm.push_back(p.deviationNm - 1.5L);
    c.bandHighNm.push_back(p.deviationNm + 1.0L);
  }
  c.seed = 1;
  c.trials = 2000;
  c.failedTrials = 3;
  c.strehlAtLeast08Percent = 100.0L;
  c.axial = {false, true, 3, 4, 0.012L, 6, false, 0.012L, 0.012L, 6};
  c.hasNoiseFloor = true;
  c.noiseFloorPvNm = 2.5L;
  c.noiseFloorRmsNm = 0.6L;
  c.noiseReachesRmsPercent = 0.0L;
  r.confidence = c;
  const std::string base = std::string(dir) + "/foucault-8inch-confidence";
  std::ofstream(base + ".html", std::ios::binary) << ReportHtml(r);
  std::ofstream(base + ".json", std::ios::binary) << JsonExport(r);
  // The hyperboloid against its target conic: the target's table, its charts
  // and zone table, and the JSON target object.
  const RunResults t = ResultsOfMeasurementFile(ExamplePath("foucault-hyperboloid"), -1.2L);
  const std::string targetBase = std::string(dir) + "/foucault-hyperboloid-target";
  std::ofstream(targetBase + ".html", std::ios::binary) << ReportHtml(t);
  std::ofstream(targetBase + ".json", std::ios::binary) << JsonExport(t);
}

}  // namespace

namespace {

// The confidence statement's figures land in the record in the figures'
// units, and its band, on a grid of its own, at every profile point.
TEST(AttachConfidence, ScalesTheFiguresAndPlacesTheBandOnTheProfile) {
  RunResults r;
  for (ExtReal radius : {0.0L, 1.0L, 2.0L, 2.5L}) r.profile.push_back({radius, 0.0L, 0.0L});
  ConfidenceSummary s;
  s.focalLength = {1000.0L, 1000.5L, 999.0L, 1001.0L, 998.0L, 1002.0L};
  s.peakToValley = {0.00005L, 0.000055L, 0.00004L, 0.00006L, 0.00003L, 0.00007L};
  s.bandRadius = {0.0L, 2.0L, 3.0L};
  s.bandLow = {-0.000002L, -0.000004L, -0.000006L};
  s.bandHigh = {0.000001L, 0.000003L, 0.000005L};
  s.strehlAtLeast08 = 0.25L;
  s.hasNoiseFloor = true;
  s.noiseFloorPeakToValley = 0.000012L;
  s.noiseFloorRms = 0.000003L;
  s.noiseReachesRms = 0.05L;  // the level at which it cannot be told from noise
  AttachConfidence(r, s);
  ASSERT_TRUE(r.confidence);
  const ConfidenceFigures& c = *r.confidence;
  EXPECT_NEAR(double(c.strehlAtLeast08Percent), 25.0, 1e-12);
  EXPECT_NEAR(double(c.noiseFloorPvNm), 12.0, 1e-9);
  EXPECT_NEAR(double(c.noiseFloorRmsNm), 3.0, 1e-9);
  EXPECT_NEAR(double(c.noiseReachesRmsPercent), 5.0, 1e-12);
  EXPECT_TRUE(c.withinNoiseFloor);
  EXPECT_EQ(c.focalLength.median, 1000.5L);
  EXPECT_EQ(c.focalLength.low95, 998.0L);
  EXPECT_EQ(c.curvatureRadius.high95, 2004.0L);
  EXPECT_NEAR(double(c.pvNm.median), 55.0, 1e-9);
  EXPECT_NEAR(double(c.pvNm.low80), 40.0, 1e-9);
  // 0.000275 mm of surface is half a wave, so one wave of wavefront.
  EXPECT_NEAR(double(c.pvWaves.high80), 0.00006 / 0.000275, 1e-12);
  ASSERT_EQ(c.bandLowNm.size(), 4u);
  const double low[] = {-2.0, -3.0, -4.0, -5.0};
  const double high[] = {1.0, 2.0, 3.0, 4.0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(double(c.bandLowNm[i]), low[i], 1e-9) << "point " << i;
    EXPECT_NEAR(double(c.bandHighNm[i]), high[i], 1e-9) << "point " << i;
  }
}

}  // namespace

namespace {

class TargetExports : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
  static RunResults Results() {
    return ResultsOfMeasurementFile(ExamplePath("foucault-hyperboloid"), -1.2L);
  }
};

TEST_F(TargetExports, JsonHoldsTheTargetObjectWithItsZones) {
  const RunResults r = Results();
  ASSERT_TRUE(r.target);
  const nlohmann::json doc = nlohmann::json::parse(JsonExport(r));
  const nlohmann::json& t = doc.at("target");
  EXPECT_EQ(t.at("conic_constant").get<double>(), -1.2);
  EXPECT_EQ(t.at("vertex_radius_mm").get<double>(), double(r.target->vertexRadius));
  EXPECT_EQ(t.at("pv_nm").get<double>(), double(r.target->figures.pvNm));
  EXPECT_EQ(t.at("strehl").get<double>(), double(r.target->figures.strehl));
  EXPECT_EQ(t.at("verdict"), "on target");
  ASSERT_EQ(t.at("zones").size(), r.zones.size());
  EXPECT_TRUE(t.at("zones")[0].at("correction_percent").is_null());
  EXPECT_TRUE(t.at("zones")[1].at("correction_percent").is_number());
  // The 30 nm zone at 90 mm shows at the zones on either side of it.
  const double top = t.at("highest_zones")[0].at("radius_mm").get<double>();
  EXPECT_TRUE(top == 83.0 || top == 97.0) << top;
  ASSERT_EQ(t.at("far_field").size(), 99u);
  // The parabola's figures stay as they were: the hyperboloid is far off it.
  EXPECT_GT(doc.at("results").at("pv_nm").get<double>(), 200.0);
  EXPECT_LT(t.at("pv_nm").get<double>(), 40.0);
}

// The MTF against the target is the one whose integral gives the target's
// Strehl ratio (the pupil integral's, as for the parabola), the hyperboloid
// keeps far more contrast against its own conic than against the parabola, and
// the JSON, the view and the report carry it.
TEST_F(TargetExports, TheMtfIsTakenAgainstTheTargetToo) {
  const RunResults r = Results();
  ASSERT_TRUE(r.target);
  ASSERT_EQ(r.target->mtf.size(), 51u);
  EXPECT_NEAR(double(StrehlOfTransfer(r.target->mtf)), double(r.target->figures.strehl), 1e-3);
  EXPECT_GT(r.contrastLoss05, 0.5L);
  EXPECT_LT(r.target->contrastLoss05, 0.2L);
  const RunResults view = TargetView(r);
  EXPECT_EQ(view.contrastLoss02, r.target->contrastLoss02);
  ASSERT_EQ(view.mtf.size(), r.target->mtf.size());
  EXPECT_EQ(view.mtf[25].otf, r.target->mtf[25].otf);
  const nlohmann::json doc = nlohmann::json::parse(JsonExport(r));
  const nlohmann::json& t = doc.at("target");
  ASSERT_EQ(t.at("mtf").size(), 51u);
  EXPECT_EQ(t.at("mtf")[10].at("mtf").get<double>(), double(std::fabs(r.target->mtf[10].otf)));
  EXPECT_EQ(t.at("contrast_loss").at("s0_5").get<double>(), double(r.target->contrastLoss05));
  const std::string html = ReportHtml(r);
  EXPECT_NE(html.find("id=\"chart-mtf\""), std::string::npos);
  EXPECT_NE(html.find("id=\"chart-mtf-target\""), std::string::npos);
  EXPECT_NE(html.find("id=\"chart-mtf-detail-target\""), std::string::npos);
  EXPECT_NE(html.find("Against the target conic, K0 = -1.2000"), std::string::npos);
}

// Where a zone lies on the grid the fitted reading is the zone's reading, so
// the view's axial difference there is the reading minus the target's.
TEST_F(TargetExports, TheViewMeasuresTheReadingsAgainstTheTargets) {
  const RunResults r = Results();
  ASSERT_TRUE(r.target);
  const RunResults view = TargetView(r);
  EXPECT_TRUE(view.againstTarget);
  EXPECT_EQ(view.figures.pvNm, r.target->figures.pvNm);
  EXPECT_EQ(view.figures.focalLength, r.figures.focalLength);
  ASSERT_EQ(view.zones.size(), r.zones.size());
  int onGrid = 0;
  for (std::size_t j = 0; j < view.zones.size(); ++j) {
    const ZoneResult& z = view.zones[j];
    EXPECT_EQ(z.expectedAxial, r.target->zones[j].expectedAxial);
    for (const ProfilePoint& p : view.profile) {
      if (p.r != z.radius) continue;
      ++onGrid;
      ASSERT_TRUE(p.hasReadings);
      EXPECT_NEAR(double(p.axialDifference), double(z.axial - z.expectedAxial), 1e-9)
          << "zone " << double(z.radius);
    }
  }
  EXPECT_EQ(onGrid, int(view.zones.size()));
}

// Against the target the transverse aberration is that of the ring alone: 2 f
// times the slope of the mirror less the target conic's, over rho. Against the
// parabola the hyperboloid's own slope error dominates, so the view must not
// carry the run's values over.
TEST_F(TargetExports, TheTransverseAberrationIsTakenAgainstTheTarget) {
  const RunResults r = Results();
  ASSERT_TRUE(r.target);
  const RunResults view = TargetView(r);
  const MirrorShape mirror = HyperboloidExampleMirror();
  ConicProfile target;
  target.vertexRadius = r.target->vertexRadius;
  target.conicConstant = r.target->conicConstant;
  const ExtReal toFocalPlane = 2.0L * view.figures.focalLength / view.figures.airyRadiusMm;
  const auto exact = [&](ExtReal y) {
    return -toFocalPlane * (SurfaceSlope(mirror, y) - ConicAt(target, y).slope);
  };
  ExtReal largest = 0.0L;
  for (const ZoneResult& z : view.zones) largest = std::max(largest, std::fabs(exact(z.radius)));
  ASSERT_GT(largest, 0.5L) << "the ring shows no aberration: the test would prove nothing";
  // As for the classic examples: first order in the zone's angle (y/R below
  // 0.06) and in the slope error, a few per cent of the largest value (0.03 of
  // 0.94 here).
  const ExtReal tolerance = 0.08L * largest;
  ExtReal parabolaOff = 0.0L;
  for (std::size_t j = 0; j < view.zones.size(); ++j) {
    const ZoneResult& z = view.zones[j];
    EXPECT_NEAR(double(z.lambdaFOverRho), double(exact(z.radius)), double(tolerance))
        << "zone at " << double(z.radius) << " mm";
    parabolaOff = std::max(parabolaOff, std::fabs(r.zones[j].lambdaFOverRho - exact(z.radius)));
  }
  // The run's own values, against the parabola, are several Airy radii off.
  EXPECT_GT(parabolaOff, 10.0L * tolerance);
  // Between zones the readings do not resolve the ring's slope (its peak lies
  // between the zones at 83 and 97 mm), but the curve stays within the ring's
  // own aberration, which the hyperboloid's against the parabola exceeds.
  ExtReal ringPeak = 0.0L;
  for (const ProfilePoint& p : view.profile) ringPeak = std::max(ringPeak, std::fabs(exact(p.r)));
  for (const ProfilePoint& p : view.profile) {
    if (p.r < view.zones.front().radius || p.r > view.zones.back().radius) continue;
    EXPECT_LE(std::fabs(double(p.lambdaFOverRho)), double(ringPeak + tolerance))
        << "profile at " << double(p.r) << " mm";
  }
  EXPECT_NE(ReportHtml(r).find("Transverse aberration over the Airy radius against the target"),
            std::string::npos);
}

TEST_F(TargetExports, TheReportShowsTheTargetAndItsChartsOnlyWithATarget) {
  const std::string withTarget = ReportHtml(Results());
  EXPECT_NE(withTarget.find("<table id=\"target\" class=\"stack\">"), std::string::npos);
  EXPECT_NE(withTarget.find("Deviation from the target conic"), std::string::npos);
  EXPECT_NE(withTarget.find("<th>target's (mm)</th>"), std::string::npos);
  EXPECT_NE(withTarget.find("on target (±"), std::string::npos);
  EXPECT_EQ(withTarget.find("Deviation from the best-fit parabola"), std::string::npos);
  // The zones to polish, highest first, across the last two columns.
  EXPECT_NE(withTarget.find("<td class=\"name\" colspan=\"2\">97.0 mm (+15.8 nm), 83.0 mm "
                            "(+13.8 nm), 110.0 mm (+3.9 nm)</td>"),
            std::string::npos);
  const std::string without =
      ReportHtml(ResultsOfMeasurementFile(ExamplePath("foucault-hyperboloid")));
  EXPECT_EQ(without.find("id=\"target\""), std::string::npos);
  EXPECT_NE(without.find("Deviation from the best-fit parabola"), std::string::npos);
}

}  // namespace

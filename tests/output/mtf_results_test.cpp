// The MTF of every bundled example against the figures of the same run.
#include "results/mtf_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "images/mtf.h"
#include "numerics/bessel.h"
#include "report/report_html.h"
#include "report/report_images.h"
#include "support/example_results.h"

namespace {

const char* const kMtfExamples[] = {
    "foucault-8inch", "foucault-moving",     "foucault-fixed",
    "caustic-moving", "caustic-fixed",       "poorman-moving",
    "poorman-fixed",  "poorman-moving-hole", "foucault-hyperboloid",
};

class ExampleMtf : public testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
  RunResults Results() const {
    return ResultsOfMeasurementFile(std::string(ZONAL_SOURCE_DIR) + "/examples/" + GetParam() +
                                    ".txt");
  }
};

// The image's centre is the integral of the OTF over the frequency plane, so
// the MTF's Strehl ratio must be the pupil integral's that the run prints.
TEST_P(ExampleMtf, ImpliesTheStrehlRatioOfThePupilIntegral) {
  const RunResults r = Results();
  ASSERT_EQ(r.mtf.size(), 51u);
  EXPECT_NEAR(double(StrehlOfTransfer(r.mtf)), double(r.figures.strehl), 1e-3);
  EXPECT_EQ(r.mtf.front().otf, 1.0L);
  EXPECT_EQ(r.mtf.back().perfect, 0.0L);
  // The contrast lost is the curve's at s = 0.2 and 0.5 (points 10 and 25).
  const MtfPoint& at02 = r.mtf[10];
  const MtfPoint& at05 = r.mtf[25];
  EXPECT_NEAR(double(r.contrastLoss02), double(1.0L - std::fabs(at02.otf) / at02.perfect), 1e-12);
  EXPECT_NEAR(double(r.contrastLoss05), double(1.0L - std::fabs(at05.otf) / at05.perfect), 1e-12);
  // An obstruction takes contrast from the middle frequencies, never from the cut-off.
  if (r.hole > 0.0L) {
    EXPECT_LT(at05.perfect, at05.perfectUnobstructed);
  }
}

TEST_P(ExampleMtf, ReportShowsTheMtfChart) {
  const std::string html = ReportHtml(Results());
  EXPECT_NE(html.find("id=\"chart-mtf\""), std::string::npos);
  EXPECT_NE(html.find("Dawes limit"), std::string::npos);
  EXPECT_NE(html.find("id=\"chart-mtf-detail\""), std::string::npos);
}

// Against the period of the detail: nothing finer than lambda / D (206265 x
// 0.00055 / D arcsec) is imaged, the Dawes limit sits at 116 / D arcsec, and
// coarser detail keeps more contrast.
TEST_P(ExampleMtf, DetailChartPlacesTheCutOffAndTheDawesLimit) {
  const RunResults r = Results();
  const Chart chart = MtfDetailChart(r);
  const double d = double(r.diameter);
  ASSERT_EQ(chart.marks.size(), 1u);
  EXPECT_NEAR(chart.marks[0], 116.0 / d, 1e-12);
  const ChartSeries& mirror = chart.series[r.hole > 0.0L ? 1 : 0];
  EXPECT_EQ(mirror.label, "mirror");
  ASSERT_GT(mirror.points.size(), 10u);
  EXPECT_NEAR(mirror.points[1].x, 206264.806 * 0.00055 / d, 1e-6);
  EXPECT_NEAR(mirror.points[1].y, 0.0, 1e-12);
  for (std::size_t i = 2; i < mirror.points.size(); ++i) {
    EXPECT_GT(mirror.points[i].x, mirror.points[i - 1].x);
  }
  EXPECT_GT(mirror.points.back().x, chart.x.hi) << "the curve runs to the axis's end";
  EXPECT_GT(mirror.points.back().y, mirror.points[3].y);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleMtf, testing::ValuesIn(kMtfExamples),
                         [](const testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace

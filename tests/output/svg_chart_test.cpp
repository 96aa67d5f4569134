// Chart axes at round values, and text that stays well-formed XML whatever
// the title holds.
#include "report/svg_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct AxisCase {
  double lo, hi;
  double roundedLo, roundedHi;
  std::vector<double> ticks;
};

TEST(RoundAxis, WidensToWholeStepsAndTicksAtRoundValues) {
  // The steps here are 20, 2, 1, 20 and 0.005. Each end moves outwards to the next multiple, so
  // 101.6 becomes 120 and 0.013 becomes 0.015, while 100 is a multiple already and stays.
  const AxisCase cases[] = {
      {0.0, 101.6, 0.0, 120.0, {0.0, 20.0, 40.0, 60.0, 80.0, 100.0, 120.0}},
      {-7.3, 7.3, -8.0, 8.0, {-8.0, -6.0, -4.0, -2.0, 0.0, 2.0, 4.0, 6.0, 8.0}},
      {0.0, 3.539, 0.0, 4.0, {0.0, 1.0, 2.0, 3.0, 4.0}},
      {0.0, 100.0, 0.0, 100.0, {0.0, 20.0, 40.0, 60.0, 80.0, 100.0}},
      {-0.013, 0.013, -0.015, 0.015, {-0.015, -0.01, -0.005, 0.0, 0.005, 0.01, 0.015}},
  };
  for (const AxisCase& c : cases) {
    const ChartAxis axis = RoundAxis({"x", c.lo, c.hi, false});
    // Multiples of a step such as 0.005 are not exact in binary, hence the tolerance.
    EXPECT_NEAR(axis.lo, c.roundedLo, 1e-12) << c.lo << " .. " << c.hi;
    EXPECT_NEAR(axis.hi, c.roundedHi, 1e-12) << c.lo << " .. " << c.hi;
    const std::vector<double> ticks = AxisTicks(axis);
    // A fatal check, because the loop below indexes the expected ticks by the size of the actual
    // ones.
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.lo << " .. " << c.hi;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12) << c.lo << " .. " << c.hi << " tick " << i;
    }
  }
}

TEST(RoundAxis, ALogarithmicAxisRunsInWholeDecades) {
  // The low end drops to the power of ten below, 1e-5, and 1 is one already. Five decades give six
  // ticks.
  const ChartAxis axis = RoundAxis({"y", 3e-5, 1.0, true});
  EXPECT_NEAR(axis.lo, 1e-5, 1e-20);
  EXPECT_EQ(axis.hi, 1.0);
  const std::vector<double> ticks = AxisTicks(axis);
  ASSERT_EQ(ticks.size(), 6u);
  // A logarithmic axis has no constant step, so 0 is passed and the text follows from the value
  // alone.
  EXPECT_EQ(TickText(ticks[0], 0.0), "1e-5");
  EXPECT_EQ(TickText(ticks[3], 0.0), "0.01");
  EXPECT_EQ(TickText(ticks[5], 0.0), "1");
}

TEST(TickText, ShowsAsManyDecimalsAsTheStepNeeds) {
  EXPECT_EQ(TickText(40.0, 20.0), "40");
  EXPECT_EQ(TickText(1.5, 0.5), "1.5");
  EXPECT_EQ(TickText(-0.005, 0.005), "-0.005");
  // Zero stays a bare 0, although a step of 0.005 gives its neighbours three decimals.
  EXPECT_EQ(TickText(0.0, 0.005), "0");
  EXPECT_EQ(TickText(0.2, 0.2), "0.2");
}

TEST(XmlEscape, EscapesMarkupAndRepairsWhatXmlCannotHold) {
  EXPECT_EQ(XmlEscape("a < b & \"c\" > d"), "a &lt; b &amp; &quot;c&quot; &gt; d");
  EXPECT_EQ(XmlEscape("tab\there"), "tab\there");
  // XML 1.0 does not allow this control character even when escaped, so it turns into a space; the
  // tab above is allowed and stays.
  EXPECT_EQ(XmlEscape(std::string("bell\x07", 5)), "bell ");
  // Valid UTF-8 passes; a lone continuation byte, a truncated sequence, an
  // overlong form and a surrogate each become U+FFFD.
  EXPECT_EQ(XmlEscape("λ/4 ±0.05"), "λ/4 ±0.05");
  EXPECT_EQ(XmlEscape("\x80x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(XmlEscape("\xCE"), "\xEF\xBF\xBD");
  // Each rejected byte gives its own replacement character: two here, three for the surrogate
  // below.
  EXPECT_EQ(XmlEscape("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(XmlEscape("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(RenderSvgChart, HasTitleAxesLegendAndClippedData) {
  Chart chart;
  // The clip path takes its name from this id, so charts that share a page need different ones.
  chart.id = "c1";
  chart.title = "T <1>";
  chart.x = RoundAxis({"radius (mm)", 0.0, 100.0, false});
  chart.y = RoundAxis({"deviation (nm)", -5.0, 5.0, false});
  chart.series.push_back({ChartSeries::Kind::line, "surface", "#000000", {{0, 0}, {100, 1}}, {}});
  const std::string svg = RenderSvgChart(chart, 640, 320);
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the text.
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(svg.find("<title>T &lt;1&gt;</title>"), std::string::npos);
  EXPECT_NE(svg.find("radius (mm)"), std::string::npos);
  EXPECT_NE(svg.find("deviation (nm)"), std::string::npos);
  EXPECT_NE(svg.find(">surface</text>"), std::string::npos);
  EXPECT_NE(svg.find("clip-path=\"url(#c1-clip)\""), std::string::npos);
  EXPECT_NE(svg.find("<polyline"), std::string::npos);
}

}  // namespace

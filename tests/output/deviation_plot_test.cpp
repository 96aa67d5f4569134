// The deviation plot on the raster, by pixel: frame and border, the radial and
// deviation grids with their labels, titles and prompt, the zero line, the
// curve; the cases without a grid step of their own; and the saved picture.
#include "text/deviation_plot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "driver/run_sequence.h"
#include "picture/png_file.h"
#include "support/run_program.h"

namespace {

constexpr int kBlack = 0;
constexpr int kLightBlue = 9;
constexpr int kLightGreen = 10;
constexpr int kLightRed = 12;
constexpr int kWhite = 15;

constexpr int kFrameLeft = 70;
constexpr int kFrameRight = 618;
constexpr int kFrameTop = 21;
constexpr int kFrameBottom = 432;

// A mirror from `inner` to `outer` mm on the 1 mm grid, its surface error
// given in nm by errorNm(r) and stored in mm, with the extremes and the
// peak-to-valley error as the earlier phases leave them.
ReductionState MirrorState(ExtReal inner, ExtReal outer,
                           const std::function<ExtReal(ExtReal)>& errorNm) {
  ReductionState state;
  const int M = int(std::ceil(outer - inner));
  state.profileLast = std::int16_t(M);
  state.profileR.assign(M + 1);
  state.surfaceError.assign(M + 1);
  for (int i = 0; i <= M; ++i) {
    state.profileR[i] = i < M ? inner + ExtReal(i) : outer;
    state.surfaceError[i] = errorNm(state.profileR[i]) / 1000000.0L;
    state.errorMax = std::max(state.errorMax, state.surfaceError[i]);
    state.errorMin = std::min(state.errorMin, state.surfaceError[i]);
  }
  state.peakToValley = state.errorMax - state.errorMin;
  return state;
}

// Down from 30 nm at mid-radius to -25 nm at both ends of a 100 mm mirror.
ExtReal Dome(ExtReal r) {
  const ExtReal u = (r - 50.0L) / 50.0L;
  return 30.0L - 55.0L * u * u;
}

Raster Draw(const ReductionState& state) {
  Raster raster;
  DrawDeviationPlot(state, raster);
  return raster;
}

struct Region {
  int left, top, right, bottom;
};

struct Text {
  int x, y;
  std::string text;
  int colour = -1;  // -1: the colour given for all
};

// Every pixel of `region` equals a reference raster that holds only `texts`,
// written with the given justification, direction and colour: the texts are
// right, in the right place, and nothing else is drawn there.
void ExpectRegionHoldsOnly(const Raster& plot, Region region, HorizontalJustify h,
                           VerticalJustify v, TextDirection direction, int colour,
                           const std::vector<Text>& texts) {
  Raster reference;
  reference.SetTextJustify(h, v);
  reference.SetTextStyle(direction);
  for (const Text& t : texts) {
    reference.SetColour(t.colour < 0 ? colour : t.colour);
    reference.WriteText(t.x, t.y, t.text);
  }
  int differing = 0;
  for (int y = region.top; y <= region.bottom; ++y) {
    for (int x = region.left; x <= region.right; ++x) {
      if (plot.Pixel(x, y) == reference.Pixel(x, y)) continue;
      if (++differing <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(plot.Pixel(x, y))
                      << ", expected " << int(reference.Pixel(x, y));
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

// The deviation labels between the vertical title and the frame. The bottom
// label's lowest rows meet the radial axis's first label, so the region stops
// above them.
void ExpectDeviationLabels(const Raster& plot, const std::vector<Text>& labels) {
  ExpectRegionHoldsOnly(plot, {20, 17, 68, 433}, HorizontalJustify::right, VerticalJustify::centre,
                        TextDirection::horizontal, 10, labels);
}

enum class Style { solid, dashed };

bool Skipped(const std::vector<int>& skip, int v) {
  return std::find(skip.begin(), skip.end(), v) != skip.end();
}

// Row y from x0 to x1, drawn from x0: solid in `colour`, or dashed four on,
// four off; pixels of the curve (drawn last) and the columns in `skip` (where
// a later line crosses) are not judged.
void ExpectRow(const Raster& plot, int y, int x0, int x1, Style style, int colour,
               const std::vector<int>& skip = {}) {
  SCOPED_TRACE(::testing::Message() << "row " << y);
  for (int x = x0; x <= x1; ++x) {
    if (plot.Pixel(x, y) == kLightRed || Skipped(skip, x)) continue;
    const bool on = style == Style::solid || (x - x0) % 8 < 4;
    ASSERT_EQ(int(plot.Pixel(x, y)), on ? colour : kBlack) << "x " << x;
  }
}

// Column x from y0 up to y1 (y0 > y1), drawn from y0 as ExpectRow.
void ExpectColumn(const Raster& plot, int x, int y0, int y1, Style style, int colour,
                  const std::vector<int>& skip = {}) {
  SCOPED_TRACE(::testing::Message() << "column " << x);
  for (int y = y0; y >= y1; --y) {
    if (plot.Pixel(x, y) == kLightRed || Skipped(skip, y)) continue;
    const bool on = style == Style::solid || (y0 - y) % 8 < 4;
    ASSERT_EQ(int(plot.Pixel(x, y)), on ? colour : kBlack) << "y " << y;
  }
}

// Rows of the -25 nm to 30 nm grid, bottom to top.
const std::vector<int> kDomeRows = {432, 373, 315, 256, 197, 138, 80, 21};
// Columns of the dashed radial lines of a 100 mm mirror.
const std::vector<int> kHundredColumns = {180, 289, 399, 508};

TEST(DeviationPlotTest, BorderFramesThePictureInWhite) {
  ReductionState state = MirrorState(0.0L, 100.0L, Dome);
  const Raster plot = Draw(state);
  ExpectRow(plot, 5, 5, 634, Style::solid, kWhite);
  ExpectRow(plot, 467, 5, 634, Style::solid, kWhite);
  ExpectColumn(plot, 5, 467, 5, Style::solid, kWhite);
  ExpectColumn(plot, 634, 467, 5, Style::solid, kWhite);
  // Outside the border only the prompt, below it.
  for (int y = 0; y < 468; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (x >= 5 && x <= 634 && y >= 5) continue;
      ASSERT_EQ(plot.Pixel(x, y), kBlack) << x << "," << y;
    }
  }
}

TEST(DeviationPlotTest, FrameEdgesAreSolidLightGreenWithTheZeroLineAcross) {
  ReductionState state = MirrorState(0.0L, 100.0L, Dome);
  const Raster plot = Draw(state);
  ExpectRow(plot, kFrameBottom, kFrameLeft, kFrameRight, Style::solid, kLightGreen);
  ExpectRow(plot, kFrameTop, kFrameLeft, kFrameRight, Style::solid, kLightGreen);
  ExpectColumn(plot, kFrameLeft, kFrameBottom, kFrameTop, Style::solid, kLightGreen, {256});
  ExpectColumn(plot, kFrameRight, kFrameBottom, kFrameTop, Style::solid, kLightGreen, {256});
  EXPECT_EQ(plot.Pixel(kFrameLeft, 256), kLightBlue);
  EXPECT_EQ(plot.Pixel(kFrameRight, 256), kLightBlue);
}

TEST(DeviationPlotTest, HundredMillimetreMirrorHasRadialLinesEveryTwentyMillimetres) {
  ReductionState state = MirrorState(0.0L, 100.0L, Dome);
  const Raster plot = Draw(state);
  for (int x : {180, 289, 399, 508}) {
    ExpectColumn(plot, x, kFrameBottom, kFrameTop, Style::dashed, kLightGreen, kDomeRows);
  }
  // Nothing between the grid lines but the curve and the crossing rows.
  for (int x : {179, 181, 288, 290, 398, 400, 507, 509}) {
    for (int y = kFrameTop + 1; y < kFrameBottom; ++y) {
      if (Skipped(kDomeRows, y) || plot.Pixel(x, y) == kLightRed) continue;
      ASSERT_EQ(plot.Pixel(x, y), kBlack) << x << "," << y;
    }
  }
  ExpectRegionHoldsOnly(plot, {69, 434, 633, 441}, HorizontalJustify::centre, VerticalJustify::top,
                        TextDirection::horizontal, kLightGreen,
                        {{70, 434, "0"},
                         {180, 434, "20"},
                         {289, 434, "40"},
                         {399, 434, "60"},
                         {508, 434, "80"},
                         {618, 434, "100"}});
  ExpectRegionHoldsOnly(plot, {71, 443, 617, 466}, HorizontalJustify::centre, VerticalJustify::top,
                        TextDirection::horizontal, kLightGreen, {{344, 450, "Zone radius, mm"}});
}

TEST(DeviationPlotTest, ThirtyMillimetreHoleStartsTheAxisAtTwenty) {
  ReductionState state = MirrorState(30.0L, 100.0L, [](ExtReal r) { return (r - 60.0L) / 2.0L; });
  const Raster plot = Draw(state);
  for (int x : {179, 289, 398, 508}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(plot.Pixel(x, kFrameBottom - 1), kLightGreen);  // first dash pixel above the edge
    EXPECT_EQ(plot.Pixel(x, kFrameBottom - 5), kBlack);       // first gap
  }
  ExpectRegionHoldsOnly(plot, {69, 434, 633, 441}, HorizontalJustify::centre, VerticalJustify::top,
                        TextDirection::horizontal, kLightGreen,
                        {{70, 434, "20"},
                         {179, 434, "40"},
                         {289, 434, "60"},
                         {398, 434, "80"},
                         {508, 434, "100"},
                         {618, 434, "120"}});
}

TEST(DeviationPlotTest, DeviationGridOfTenNanometresHasTheZeroLineLightBlue) {
  ReductionState state = MirrorState(0.0L, 100.0L, Dome);
  const Raster plot = Draw(state);
  for (int y : {373, 315, 197, 138, 80}) {
    ExpectRow(plot, y, kFrameLeft, kFrameRight - 1, Style::dashed, kLightGreen, kHundredColumns);
  }
  ExpectRow(plot, 256, kFrameLeft, kFrameRight, Style::solid, kLightBlue);
  // The rows next to each grid line are empty: no line is off by one.
  for (int y : kDomeRows) {
    for (int dy : {-1, 1}) {
      for (int x = kFrameLeft + 1; x < kFrameRight; ++x) {
        if (Skipped(kHundredColumns, x) || plot.Pixel(x, y + dy) == kLightRed) continue;
        ASSERT_EQ(plot.Pixel(x, y + dy), kBlack) << x << "," << y + dy;
      }
    }
  }
  // Labels right-aligned one pixel left of the frame; light green except the
  // light blue 0 on the zero line.
  ExpectDeviationLabels(plot, {{69, 21, "40"},
                               {69, 80, "30"},
                               {69, 138, "20"},
                               {69, 197, "10"},
                               {69, 256, "0", kLightBlue},
                               {69, 315, "-10"},
                               {69, 373, "-20"},
                               {69, 432, "-30"}});
}

TEST(DeviationPlotTest, PromptAndVerticalTitleAreCentredOnTheirPoints) {
  ReductionState state = MirrorState(0.0L, 100.0L, Dome);
  const Raster plot = Draw(state);
  ExpectRegionHoldsOnly(plot, {0, 468, 639, 479}, HorizontalJustify::centre,
                        VerticalJustify::centre, TextDirection::horizontal, kWhite,
                        {{319, 474, "*** HIT <Enter> TO QUIT ***"}});
  ExpectRegionHoldsOnly(plot, {6, 6, 19, 466}, HorizontalJustify::centre, VerticalJustify::centre,
                        TextDirection::upward, kLightGreen,
                        {{15, 226, "Surface deviation from best-fit parabola, nm"}});
}

TEST(DeviationPlotTest, CurveRunsThroughEverySampleFromEdgeToEdge) {
  ReductionState state = MirrorState(0.0L, 100.0L, Dome);
  const Raster plot = Draw(state);
  // -25 nm at both ends: 256 + Round(25 * 411 / 70) = 403; 30 nm at 50 mm:
  // x = 70 + Round(50 * 5.48) = 344, y = 256 - Round(30 * 411 / 70) = 80.
  EXPECT_EQ(plot.Pixel(70, 403), kLightRed);
  EXPECT_EQ(plot.Pixel(618, 403), kLightRed);
  EXPECT_EQ(plot.Pixel(344, 80), kLightRed);
  // At 20 mm: x = 70 + Round(109.6) = 180, error 30 - 55 * 0.36 = 10.2 nm,
  // y = 256 - Round(59.89) = 196.
  EXPECT_EQ(plot.Pixel(180, 196), kLightRed);
  for (int x = 0; x < 640; ++x) {
    int red = 0;
    for (int y = 0; y < 480; ++y) red += plot.Pixel(x, y) == kLightRed;
    if (x >= 70 && x <= 618) {
      EXPECT_GT(red, 0) << "the curve has a gap at x " << x;
    } else {
      EXPECT_EQ(red, 0) << "the curve reaches beyond the frame at x " << x;
    }
  }
}

// The plot works on copies: the record keeps its figures in mm and its grid
// where it was, so a second drawing is the same picture.
TEST(DeviationPlotTest, LeavesTheRecordAsItWasAndDrawsTheSamePictureTwice) {
  const ReductionState state = MirrorState(0.0L, 100.0L, Dome);
  const ReductionState before = state;
  const Raster first = Draw(state);
  EXPECT_EQ(state.errorMax, before.errorMax);
  EXPECT_EQ(state.errorMin, before.errorMin);
  EXPECT_EQ(state.peakToValley, before.peakToValley);
  for (int i = 0; i <= state.profileLast; ++i) {
    EXPECT_EQ(state.profileR[i], before.profileR[i]) << "i = " << i;
    EXPECT_EQ(state.surfaceError[i], before.surfaceError[i]) << "i = " << i;
  }
  EXPECT_TRUE(std::ranges::equal(Draw(state).Pixels(), first.Pixels()));
}

TEST(DeviationPlotTest, SurfaceBelowTheParabolaStillHasAZeroLineOneStepBelowTheTop) {
  // -35 nm to 0: step 10, frame from -40 to 10, 82.2 pixels a step.
  ReductionState state = MirrorState(0.0L, 100.0L, [](ExtReal r) { return -0.35L * r; });
  const Raster plot = Draw(state);
  ExpectRow(plot, 103, kFrameLeft + 1, kFrameRight - 1, Style::solid, kLightBlue);
  for (int y : {350, 268, 185}) {
    ExpectRow(plot, y, kFrameLeft, kFrameRight - 1, Style::dashed, kLightGreen, kHundredColumns);
  }
  ExpectDeviationLabels(plot, {{69, 21, "10"},
                               {69, 103, "0", kLightBlue},
                               {69, 185, "-10"},
                               {69, 268, "-20"},
                               {69, 350, "-30"},
                               {69, 432, "-40"}});
  EXPECT_EQ(plot.Pixel(70, 103), kLightRed);  // the curve starts on the zero line
}

TEST(DeviationPlotTest, SurfaceEqualToTheParabolaGetsAOneNanometreGrid) {
  ReductionState state = MirrorState(0.0L, 100.0L, [](ExtReal) { return 0.0L; });
  const Raster plot = Draw(state);
  // Frame from -1 to 1 nm: the zero line at 432 - 205.5, rounded to even.
  for (int x = kFrameLeft; x <= kFrameRight; ++x) EXPECT_EQ(plot.Pixel(x, 226), kLightRed) << x;
  ExpectDeviationLabels(plot, {{69, 21, "1"}, {69, 226, "0", kLightBlue}, {69, 432, "-1"}});
  for (int y = kFrameTop + 1; y < kFrameBottom; ++y) {
    if (y == 226) continue;
    EXPECT_EQ(plot.Pixel(400, y), kBlack) << y;
  }
}

TEST(DeviationPlotTest, StepBelowOneNanometreRepeatsWholeNumberLabels) {
  // -0.8 nm to 1.2 nm: step 0.5 from -1 to 1.5; halves round away from zero.
  ReductionState state = MirrorState(0.0L, 100.0L, [](ExtReal r) { return -0.8L + 0.02L * r; });
  const Raster plot = Draw(state);
  // 411 pixels over 2.5 nm: 82.2 a step.
  ExpectDeviationLabels(plot, {{69, 21, "2"},
                               {69, 103, "1"},
                               {69, 185, "1"},
                               {69, 268, "0", kLightBlue},
                               {69, 350, "-1"},
                               {69, 432, "-1"}});
}

TEST(DeviationPlotTest, AnnulusWithNoRadialRangeStillSpansTheFrame) {
  // 0.0015 mm wide: after the edge moves the range is below zero; the axis
  // gets one 1 mm step from 10 to 11. From 1 nm to -2 nm: step 0.5, the zero
  // line five steps of 51.375 pixels up, at 175.
  ReductionState state =
      MirrorState(10.0L, 10.0015L, [](ExtReal r) { return r < 10.001L ? 1.0L : -2.0L; });
  const Raster plot = Draw(state);
  ExpectColumn(plot, kFrameLeft, kFrameBottom, kFrameTop, Style::solid, kLightGreen, {175});
  ExpectColumn(plot, kFrameRight, kFrameBottom, kFrameTop, Style::solid, kLightGreen, {175});
  EXPECT_EQ(plot.Pixel(kFrameLeft + 10, 175), kLightBlue);
  ExpectRegionHoldsOnly(plot, {69, 434, 633, 441}, HorizontalJustify::centre, VerticalJustify::top,
                        TextDirection::horizontal, kLightGreen,
                        {{70, 434, "10"}, {618, 434, "11"}});
}

TEST(DeviationPlotTest, NarrowAnnulusFarFromTheAxisKeepsItsCurveOnTheScreen) {
  // 2000 to 2000.5 mm: the axis's origin lies two million pixels to the left;
  // step 0.1 mm, five steps of 109.6 pixels from 2000 mm at the frame edge.
  ReductionState state =
      MirrorState(2000.0L, 2000.5L, [](ExtReal r) { return r < 2000.1L ? -5.0L : 5.0L; });
  const Raster plot = Draw(state);
  // First sample at 2000.001 mm: x = 70 + Round(0.001 * 1096) = 71.
  int firstRed = -1;
  for (int x = 0; x < 640 && firstRed < 0; ++x) {
    for (int y = 0; y < 480; ++y) {
      if (plot.Pixel(x, y) == kLightRed) firstRed = x;
    }
  }
  EXPECT_EQ(firstRed, 71);
  ExpectRegionHoldsOnly(plot, {69, 434, 633, 441}, HorizontalJustify::centre, VerticalJustify::top,
                        TextDirection::horizontal, kLightGreen,
                        {{70, 434, "2000"},
                         {180, 434, "2000"},
                         {289, 434, "2000"},
                         {399, 434, "2000"},
                         {508, 434, "2000"},
                         {618, 434, "2001"}});
}

using ShowDeviationPlotDeathTest = ::testing::Test;

TEST_F(ShowDeviationPlotDeathTest, SavesMirrorPngAndWithoutADisplaySaysSoAndWaits) {
  ScratchDirectory dir;
  EXPECT_EXIT(
      {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        if (::chdir(dir.path().c_str()) != 0) std::exit(3);
        int input[2];
        if (::pipe(input) != 0) std::exit(4);
        if (::write(input[1], "\nleft over\n", 11) != 11) std::exit(4);
        ::close(input[1]);
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ReductionState state = MirrorState(0.0L, 100.0L, Dome);
        ShowDeviationPlot(state);
        // The wait took its own line and no more.
        char next = 0;
        std::exit(::read(STDIN_FILENO, &next, 1) == 1 && next == 'l' ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "^Deviation plot saved as MIRROR\\.PNG\\.\r\n$");
  ReductionState state = MirrorState(0.0L, 100.0L, Dome);
  const std::vector<unsigned char> expected = EncodePng(Draw(state));
  EXPECT_EQ(dir.Read("MIRROR.PNG"), std::string(expected.begin(), expected.end()));
}

}  // namespace

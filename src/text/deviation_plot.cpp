// Scales, grids, labels and curve of the deviation plot. Pixel x grows to the
// right, pixel y downwards; a deviation above the parabola is drawn upwards.
#include "text/deviation_plot.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "model/optical_units.h"
#include "text/format_real.h"
#include "text/nice_step.h"

namespace {

// Each end of the radial grid moves inwards by this much, so that an edge at a
// whole multiple of the step gives a frame edge at that multiple, not one more.
constexpr ExtReal kEdgeMove = 0.001L;
// Grid step of a surface equal to the parabola, which has no range to divide.
constexpr ExtReal kFlatDeviationStep = 1.0L;
// Radial step of an annulus with no range left after kEdgeMove.
constexpr ExtReal kNarrowRadialStep = 1.0L;
// A grid line or label closer than this to the frame edge is left to the edge.
constexpr ExtReal kEdgeClearance = 2.0L;
// A grid line within this distance of zero deviation is the zero line.
constexpr ExtReal kZeroClearance = 2.0L;
// A partial step at an end of the radial range wider than this gets a grid step.
constexpr ExtReal kPartialStepPixels = 1.5L;

constexpr int kColourLightBlue = 9;
constexpr int kColourLightGreen = 10;
constexpr int kColourLightRed = 12;
constexpr int kColourWhite = 15;

ExtReal Int(ExtReal x) { return std::trunc(x); }
ExtReal Frac(ExtReal x) { return x - Int(x); }

// The nearest integer, halves to even (the default rounding mode), saturated
// well inside the 64-bit range so that no conversion can fault.
long long Round(ExtReal x) {
  constexpr ExtReal kLimit = 4.0e18L;
  if (x >= kLimit) return 4000000000000000000LL;
  if (x <= -kLimit) return -4000000000000000000LL;
  return std::llrint(x);
}

// A pixel coordinate as the raster takes it: 16-bit, saturated.
int Pixel(long long v) {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return int(v);
}

std::string Label(ExtReal value) { return FormatReal(value, 0, 0); }

}  // namespace

void DrawDeviationPlot(const ReductionState& state, Raster& raster) {
  const int M = state.profileLast;
  // The plot's own copies of the figures in nanometres; the record keeps mm.
  const ExtReal errorMax = state.errorMax * kNanometresPerMm;
  const ExtReal errorMin = state.errorMin * kNanometresPerMm;
  const ExtReal peakToValley = state.peakToValley * kNanometresPerMm;

  const int maxX = raster.MaxX();
  const int maxY = raster.MaxY();
  const int frameLeft = 70;
  const int frameRight = maxX - 21;
  const int frameTop = 21;
  const int frameBottom = maxY - 47;

  // The border in the colour and style of a new screen: white, solid.
  raster.Rectangle(5, 5, maxX - 5, maxY - 12);

  raster.SetLineStyle(LineStyle::solid);
  raster.SetColour(kColourLightGreen);
  raster.SetTextStyle(TextDirection::horizontal);

  // Radial scale: whole steps across the frame, one more at each end whose
  // partial step would be wider than a pixel and a half.
  const ExtReal rLo = state.profileR[0] + kEdgeMove;
  const ExtReal rHi = state.profileR[M] - kEdgeMove;
  const ExtReal radialRange = rHi - rLo;
  const ExtReal radialStep = radialRange > 0.0L ? NiceStep(radialRange) : kNarrowRadialStep;
  ExtReal radialCount = Int(radialRange / radialStep);
  if (radialCount < 1.0L) radialCount = 1.0L;
  const ExtReal frameWidth = ExtReal(frameRight - frameLeft);
  ExtReal radialScale = frameWidth / radialStep / radialCount;
  // Both tests use the scale of the whole steps alone.
  if (Frac(rHi / radialStep) * radialScale * radialStep > kPartialStepPixels) {
    radialCount += 1.0L;
  }
  if (Frac(rLo / radialStep) * radialScale * radialStep > kPartialStepPixels) {
    radialCount += 1.0L;
  }
  radialScale = frameWidth / radialStep / radialCount;
  const ExtReal radialStart = Int(rLo / radialStep) * radialStep;
  const long long radialOrigin = Round(ExtReal(frameLeft) - radialStart * radialScale);

  // Radial grid: solid edges, dashed lines between, labels centred below.
  raster.SetTextJustify(HorizontalJustify::centre, VerticalJustify::top);
  raster.Line(frameLeft, frameBottom, frameLeft, frameTop);
  raster.WriteText(frameLeft, frameBottom + 2, Label(radialStart));
  raster.SetLineStyle(LineStyle::dashed);
  ExtReal value = radialStart + radialStep;
  ExtReal px = ExtReal(radialOrigin) + radialScale * value;
  while (ExtReal(frameRight) - px > kEdgeClearance) {
    const int x = Pixel(Round(px));
    raster.Line(x, frameBottom, x, frameTop);
    raster.WriteText(x, frameBottom + 2, Label(value));
    value += radialStep;
    px = ExtReal(radialOrigin) + radialScale * value;
  }
  raster.SetLineStyle(LineStyle::solid);
  raster.Line(frameRight, frameBottom, frameRight, frameTop);
  raster.WriteText(frameRight, frameBottom + 2, Label(value));
  raster.WriteText((frameLeft + frameRight) / 2, frameBottom + 18, "Zone radius, mm");

  // Deviation scale: the frame runs from the largest multiple of the step
  // strictly below the smallest error to the smallest one strictly above the
  // largest, so the curve never touches the frame.
  const ExtReal deviationStep = peakToValley > 0.0L ? NiceStep(peakToValley) : kFlatDeviationStep;
  const ExtReal deviationSpan =
      (Int(-errorMin / deviationStep) + Int(errorMax / deviationStep) + 2.0L) * deviationStep;
  ExtReal deviationScale = ExtReal(frameBottom - frameTop) / deviationSpan;
  const ExtReal deviationBottom = (Int(errorMin / deviationStep) - 1.0L) * deviationStep;

  // Deviation grid: labels right-aligned against the frame's left edge.
  raster.SetTextJustify(HorizontalJustify::right, VerticalJustify::centre);
  raster.Line(frameLeft, frameBottom, frameRight, frameBottom);
  raster.WriteText(frameLeft - 1, frameBottom, Label(deviationBottom));
  value = deviationBottom + deviationStep;
  ExtReal py = ExtReal(frameBottom) - deviationScale * deviationStep;
  raster.SetLineStyle(LineStyle::dashed);
  // Zero lies on a grid line at least one step inside the frame (errorMin <=
  // 0 <= errorMax), so the loop always sets zeroRow; the start value is that
  // row computed directly, for completeness.
  long long zeroRow = Round(ExtReal(frameBottom) + deviationScale * deviationBottom);
  while (py - ExtReal(frameTop) > kEdgeClearance) {
    const long long y = Round(py);
    const bool isZero = std::fabs(deviationScale * value) < kZeroClearance;
    if (isZero) {
      zeroRow = y;
      raster.SetLineStyle(LineStyle::solid);
      raster.SetColour(kColourLightBlue);
    }
    raster.Line(frameLeft, Pixel(y), frameRight, Pixel(y));
    raster.WriteText(frameLeft - 1, Pixel(y), Label(value));
    if (isZero) {
      raster.SetColour(kColourLightGreen);
      raster.SetLineStyle(LineStyle::dashed);
    }
    value += deviationStep;
    py = py - deviationScale * deviationStep;
  }
  raster.SetLineStyle(LineStyle::solid);
  raster.Line(frameLeft, frameTop, frameRight, frameTop);
  raster.WriteText(frameLeft - 1, frameTop, Label(value));

  raster.SetTextJustify(HorizontalJustify::centre, VerticalJustify::centre);
  raster.SetColour(kColourWhite);
  raster.WriteText(maxX / 2, maxY - 5, "*** HIT <Enter> TO QUIT ***");

  raster.SetColour(kColourLightGreen);
  raster.SetTextStyle(TextDirection::upward);
  raster.SetTextJustify(HorizontalJustify::centre, VerticalJustify::centre);
  raster.WriteText(15, (frameBottom + frameTop) / 2,
                   "Surface deviation from best-fit parabola, nm");

  // The curve: surfaceError is still in mm, so the scale goes to pixels per mm.
  raster.SetColour(kColourLightRed);
  raster.SetLineStyle(LineStyle::solid);
  deviationScale *= kNanometresPerMm;
  // The curve runs between the moved ends of the radial grid.
  const auto radius = [&](int i) {
    if (i == 0) return rLo;
    if (i == M) return rHi;
    return state.profileR[i];
  };
  const auto curveX = [&](int i) { return Pixel(radialOrigin + Round(radius(i) * radialScale)); };
  const auto curveY = [&](int i) {
    return Pixel(zeroRow - Round(state.surfaceError[i] * deviationScale));
  };
  raster.MoveTo(curveX(0), curveY(0));
  for (int i = 1; i <= M; ++i) raster.LineTo(curveX(i), curveY(i));
}

std::string DeviationPlotCaption(const ReductionState& state) {
  return state.title.empty() ? "zonal" : "zonal \u2014 " + state.title;
}

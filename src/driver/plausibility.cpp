// Checks of a reduction against what the optics of a telescope mirror allow.
// The wavefront error is twice the surface error, so a surface error E (mm)
// is E / 0.000275 waves of 550 nm.
#include "driver/plausibility.h"

#include "model/optical_units.h"
#include "text/format_real.h"

namespace {

// Past one wave RMS the Strehl ratio is below exp(-(2 pi)^2), zero to every digit.
constexpr ExtReal kMeaningfulRmsWaves = 1.0L;
// A conic constant above this is more oblate than the scatter of a sphere's
// conic fit allows (a few hundredths for readings good to 0.05 mm), as a
// reversed scale makes a mirror that was on its way to the paraboloid.
constexpr ExtReal kClearlyOblate = 0.25L;

std::string Length(ExtReal x) { return FormatTrimmed(x, 6); }

}  // namespace

std::vector<PlausibilityWarning> CheckReadings(const ReductionState& state,
                                               const MeasurementLines& lines) {
  std::vector<PlausibilityWarning> warnings;
  if (state.zoneCount < 1) return warnings;
  int smallest = 1;
  for (int i = 2; i <= state.zoneCount; ++i) {
    if (state.capX[i] < state.capX[smallest]) smallest = i;
  }
  const ExtReal diameter = 2.0L * state.outerRadius;
  if (state.capX[smallest] < diameter) {
    int line = smallest <= lines.zoneLine.last() ? lines.zoneLine[smallest] : 0;
    warnings.push_back(
        {line, "axial reading " + Length(state.capX[smallest]) +
                   " is less than the mirror diameter " + Length(diameter) +
                   " mm, so it cannot be a distance from the mirror (a mirror slower than f/1 "
                   "forms its focus more than a diameter away): were the readings taken from "
                   "the micrometer's own zero, or in inches? Write each as its distance from "
                   "the mirror surface in mm"});
  }
  return warnings;
}

std::vector<PlausibilityWarning> CheckResults(const ReductionState& state) {
  std::vector<PlausibilityWarning> warnings;
  const ExtReal diameter = 2.0L * state.outerRadius;
  const ExtReal f = state.focalLength;
  if (!(f > 0.0L)) {
    warnings.push_back(
        {0, "the focal length of the best-fit parabola, " + FormatReal(f, 0, 1) +
                " mm, is not above 0: the readings describe no concave mirror; check that they "
                "are distances from the mirror in mm that grow away from it"});
  } else if (f < kFastestFocalRatio * diameter) {
    warnings.push_back(
        {0, "the focal length of the best-fit parabola, " + FormatReal(f, 0, 1) +
                " mm, makes this " + Length(diameter) + " mm mirror f/" +
                FormatReal(f / diameter, 0, 2) +
                ", faster than any telescope mirror (f/1): check that the readings are distances "
                "from the mirror in mm, not inches or micrometer readings"});
  }

  const ExtReal peakToValleyWaves = (state.errorMax - state.errorMin) / kHalfWaveMm;
  if (state.conicB > kClearlyOblate && peakToValleyWaves > kQuarterWave) {
    warnings.push_back(
        {0, "the conic constant b = " + FormatReal(state.conicB, 0, 2) +
                " is well above 0 (a surface flatter than a sphere towards the edge) and the P-V "
                "wavefront error of " +
                FormatReal(peakToValleyWaves, 0, 2) +
                " waves misses the 1/4 wave goal: the scale of the readings may run the wrong "
                "way; readings must grow away from the mirror"});
  }

  const ExtReal rmsWaves = state.rmsDeviation / kHalfWaveMm;
  if (rmsWaves > kMeaningfulRmsWaves) {
    warnings.push_back(
        {0, "the wavefront error is " + FormatReal(peakToValleyWaves, 0, 1) + " waves P-V and " +
                FormatReal(rmsWaves, 0, 1) +
                " waves RMS; past one wave RMS the Strehl ratio, the wave fractions and the far "
                "field mean little. A sphere or an early figure can be this far from the "
                "parabola; otherwise check the readings"});
  }
  return warnings;
}

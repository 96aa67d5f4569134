// The verdict words. The bounds are inclusive on the side of the criterion: a
// figure exactly at its limit meets it.
#include "results/verdicts.h"

#include <limits>

#include "model/optical_units.h"
#include "text/format_real.h"

namespace {

// The bounds as written, not -1 +- 0.05, which rounds to a neighbour of -0.95.
constexpr ExtReal kUnderCorrectedAbove = -0.95L;
constexpr ExtReal kOverCorrectedBelow = -1.05L;

}  // namespace

std::string ConicVerdict(ExtReal conicConstant) {
  if (conicConstant > kUnderCorrectedAbove) return "under-corrected";
  if (conicConstant < kOverCorrectedBelow) return "over-corrected";
  return "within ±0.05 of a paraboloid";
}

ExtReal CorrectionPercent(ExtReal conicConstant) { return -100.0L * conicConstant; }

std::string PeakToValleyVerdict(ExtReal pvWaves) {
  return pvWaves <= kQuarterWave ? "meets λ/4" : "exceeds λ/4";
}

std::string RmsVerdict(ExtReal rmsWaves) {
  return rmsWaves <= 1.0L / kRmsGoalDivisor ? "meets λ/13.4" : "exceeds λ/13.4";
}

std::string StrehlVerdict(ExtReal strehl) {
  return strehl >= kDiffractionLimitedStrehl ? "diffraction-limited"
                                             : "below the diffraction limit";
}

std::string WaveFractionText(ExtReal waves) {
  // Below this the reciprocal would overflow: zero to any precision there is.
  if (waves < 2.0L / std::numeric_limits<ExtReal>::max()) return "0";
  return "1/" + FormatReal(1.0L / waves, 0, 1);
}

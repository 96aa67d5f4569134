// Intensities relative to the centre of the perfect annular pattern.
#include "optics/strehl_ratio.h"

ExtReal RelativeIntensity(const ReductionState& state, ExtReal p, ExtReal q) {
  const ExtReal a = state.outerRadius;
  const ExtReal b = state.innerRadius;
  // 2 / (a^2 - b^2) is the reciprocal of the integral of y dy over the annulus.
  const ExtReal norm = 2.0L / (a * a - b * b);
  return norm * norm * (p * p + q * q);
}

ExtReal StrehlRatio(const ReductionState& state) {
  return RelativeIntensity(state, state.pupilCosSum, state.pupilSinSum);
}

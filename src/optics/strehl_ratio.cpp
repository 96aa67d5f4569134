// Intensities relative to the centre of the perfect annular pattern.
#include "optics/strehl_ratio.h"

ExtReal RelativeIntensity(const Measurement& mirror, ExtReal p, ExtReal q) {
  const ExtReal a = mirror.outerRadius;
  const ExtReal b = mirror.innerRadius;
  // 2 / (a^2 - b^2) is the reciprocal of the integral of y dy over the annulus.
  const ExtReal norm = 2.0L / (a * a - b * b);
  return norm * norm * (p * p + q * q);
}

ExtReal StrehlRatio(const Measurement& mirror, const Evaluation& against) {
  return RelativeIntensity(mirror, against.pupilCosSum, against.pupilSinSum);
}

ExtReal StrehlRatio(const ReductionState& state) { return StrehlRatio(state, state); }

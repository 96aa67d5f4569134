// Encircled energy of the perfect annular pattern, by the same rules as the
// far-field table's ratio, so that the two agree row by row.
#include "optics/encircled_energy.h"

#include <cstdint>

#include "numerics/bessel.h"
#include "optics/far_field.h"

std::vector<ExtReal> PerfectEncircledEnergy(const Measurement& mirror, NumericsWorkspace& ws) {
  const ExtReal a = mirror.outerRadius;
  const ExtReal b = mirror.innerRadius;
  const ExtReal epsilon = b / a;
  const ExtReal share = 1.0L - epsilon * epsilon;
  std::vector<ExtReal> energy;
  energy.reserve(kFarFieldSteps / 2 + 1);
  energy.push_back(0.0L);
  ExtReal sum = 0.0L;
  for (std::int16_t k = 1; k <= kFarFieldSteps; ++k) {
    const ExtReal v = ExtReal(k) * 0.1L;
    const ExtReal intensity = AiryPattern(ws, v, epsilon).intensity;
    if (k % 2 != 0) {
      sum = sum + 4.0L * intensity * v;
      continue;
    }
    sum = sum + intensity * v;
    ExtReal half;
    if (b == 0.0L) {
      half = PerfectDiscHalfEnergy(ws, v);
    } else {
      half = 0.1L * sum / 6.0L;
    }
    energy.push_back(share * half);
    sum = sum + intensity * v;
  }
  return energy;
}

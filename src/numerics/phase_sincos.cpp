// Quadrant reduction by Cody and Waite's split of pi/2, then the octant
// kernels.
#include "numerics/phase_sincos.h"

#include <cmath>

#include "numerics/sincos_kernels.h"

namespace {

// pi/2 = kHigh + kLow: kHigh has 33 significant bits, so n kHigh is exact
// for every quadrant count n below 2^31 and x - n kHigh loses nothing.
constexpr ExtReal kHigh = 0x1.921fb544p+0L;
constexpr ExtReal kLow = 6.0771005065061926014751442e-11L;
constexpr ExtReal kTwoOverPi = 0.63661977236758134307553505349005745L;

}  // namespace

SinCos PhaseSinCos(ExtReal x) {
  // The quiet comparison: a NaN goes on to the library as it is, raising
  // nothing, where <= would raise invalid operation (a trap in the program).
  if (!std::islessequal(std::fabs(x), kPhaseSinCosReach)) return {std::sin(x), std::cos(x)};
  // The nearest quadrant count by a truncating conversion of t + 1/2 or
  // t - 1/2, cheaper than the library's rounding functions.
  const ExtReal t = x * kTwoOverPi;
  const auto quadrants = static_cast<long long>(t < 0.0L ? t - 0.5L : t + 0.5L);
  const auto n = ExtReal(quadrants);
  const ExtReal y = (x - n * kHigh) - n * kLow;
  // |y| is pi/4 at most, give or take the rounding of t.
  const ExtReal s = KernelSin(y);
  const ExtReal c = KernelCos(y);
  switch (quadrants & 3) {
    case 1:
      return {c, -s};
    case 2:
      return {-s, -c};
    case 3:
      return {-c, s};
    default:
      return {s, c};
  }
}

// Quarter-wave reduction, then the octant kernels.
#include "numerics/wave_cosine.h"

#include <cmath>
#include <numbers>

#include "numerics/sincos_kernels.h"

namespace {

constexpr ExtReal kTwoPi = 2.0L * std::numbers::pi_v<ExtReal>;
// Added to and taken from a number below 2^62 in size, it leaves that number
// rounded to a whole one: the sum lies in [2^63, 2^64), where the unit in the
// last place is 1.
constexpr ExtReal kWhole = 0x1.8p63L;

}  // namespace

ExtReal WaveCosine(ExtReal d) {
  // The quiet comparison: a NaN goes on to the library as it is, raising
  // nothing, where <= would raise invalid operation (a trap in the program).
  if (!std::islessequal(std::fabs(d), kWaveCosineReach)) return std::cos(kTwoPi * d);
  // q = 4 d to the nearest whole number, then d - q/4 in [-1/8, 1/8]; every
  // step is exact (4 d, the rounding sum, q / 4 and the difference).
  const ExtReal q = (4.0L * d + kWhole) - kWhole;
  const ExtReal r = d - q * 0.25L;
  const ExtReal x = kTwoPi * r;
  // q is below 2^42, exact as a double, whose conversion to an integer is
  // one instruction where the extended one changes the rounding mode twice.
  switch (static_cast<long long>(static_cast<double>(q)) & 3) {
    case 1:
      // cos(pi/2 + x) = -sin x; from 0, so that r = 0 gives +0.
      return 0.0L - KernelSin(x);
    case 2:
      return -KernelCos(x);
    case 3:
      return KernelSin(x);
    default:
      return KernelCos(x);
  }
}

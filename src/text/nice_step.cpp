// The factor of the grid step from the mantissa of the range's decimal
// logarithm; the thresholds sit near log10 of 1.5, 3 and 6.
#include "text/nice_step.h"

#include <cmath>

namespace {

ExtReal Frac(ExtReal x) { return x - std::trunc(x); }

}  // namespace

ExtReal NiceStep(ExtReal range) {
  const ExtReal ln10 = std::log(10.0L);
  const ExtReal L = std::log(range) / ln10;
  // Frac of a negative L is negative; adding 1 before the second Frac moves
  // it into [0, 1) without changing a positive one.
  const ExtReal f = Frac(Frac(L) + 1.0L);
  ExtReal factor;
  if (f < 0.18L) {
    factor = 0.2L;
  } else if (f < 0.48L) {
    factor = 0.5L;
  } else if (f < 0.78L) {
    factor = 1.0L;
  } else {
    factor = 2.0L;
  }
  return factor * std::exp(std::trunc(L - f) * ln10);
}

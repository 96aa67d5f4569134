// Grid steps: the factor picked from the range's decimal mantissa, the power
// of ten from its exponent, and the whole steps an axis then holds.
#include "text/nice_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The power of ten comes from exp(n ln 10), within a few units of the last place.
constexpr ExtReal kStepTolerance = 16 * std::numeric_limits<ExtReal>::epsilon();

struct StepCase {
  ExtReal range;
  ExtReal step;
};

TEST(NiceStepTest, PicksTwoTenthsHalfOneOrTwoTimesAPowerOfTen) {
  const StepCase cases[] = {
      {150.0L, 20.0L},     // f = 0.176: just below the first threshold
      {200.0L, 50.0L},     // f = 0.301
      {400.0L, 100.0L},    // f = 0.602
      {700.0L, 200.0L},    // f = 0.845
      {30.0L, 5.0L},       // f = 0.477: just below the second threshold
      {12.5L, 2.0L},       // f = 0.097
      {99.998L, 20.0L},    // a 100 mm mirror's radial range
      {69.998L, 20.0L},    // the same with a 30 mm hole
      {55.0L, 10.0L},      // -25 nm to 30 nm
      {6.0L, 1.0L},        // f = 0.778: just below the third threshold
      {0.03L, 0.005L},     // negative logarithm
      {0.7L, 0.2L},        // negative logarithm above -1
      {2.0L, 0.5L},        // a peak-to-valley error of 2 nm
      {1.0e-6L, 2.0e-7L},  // an exact power of ten, on either side of the threshold
      {1.0L, 0.2L},       {1000.0L, 200.0L}, {4.0e6L, 1.0e6L},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "range " << double(c.range));
    const ExtReal step = NiceStep(c.range);
    EXPECT_LE(std::fabs(step - c.step), kStepTolerance * c.step) << double(step);
  }
}

TEST(NiceStepTest, EveryRangeHoldsThreeToSevenWholeSteps) {
  for (int k = -900; k <= 900; ++k) {
    // Ranges 10^(k/300): every mantissa across six decades below and above 1.
    const ExtReal range = std::pow(10.0L, ExtReal(k) / 300.0L);
    const ExtReal steps = std::trunc(range / NiceStep(range));
    ASSERT_GE(steps, 3.0L) << "range " << double(range);
    ASSERT_LE(steps, 7.0L) << "range " << double(range);
  }
}

// The power of ten is the same bits wherever the program is built: the
// x86-64 GNU C library's exp(n ln 10), which the plots have always been drawn
// with, one unit above 100 in the last place for n = 2 (where MinGW-w64's
// exp gives 100 itself and a grid line moved by a pixel).
TEST(NiceStepTest, PowersOfTenAreTheGnuExpBitsOnEveryPlatform) {
  EXPECT_EQ(NiceStep(400.0L), 0xc.800000000000001p+3L);
  EXPECT_EQ(NiceStep(4.0e-6L), 0x8.637bd05af6c69b9p-23L);
#if defined(__GLIBC__) && defined(__x86_64__)
  const ExtReal ln10 = std::log(10.0L);
  for (int n = -30; n <= 30; ++n) {
    const ExtReal range = 4.0L * std::pow(10.0L, ExtReal(n));
    EXPECT_EQ(NiceStep(range), std::exp(ExtReal(n) * ln10)) << "n " << n;
  }
#endif
}

}  // namespace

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

}  // namespace

// Checks shared by the numerics tests: extended-precision closeness (gtest's
// EXPECT_NEAR would round both sides to double first) and the floating-point
// exceptions that would trap in the program.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "numerics/ext_real.h"

inline testing::AssertionResult ExtRealNear(const char* actualText, const char* expectedText,
                                            const char* toleranceText, ExtReal actual,
                                            ExtReal expected, ExtReal tolerance) {
  const ExtReal deviation = std::fabs(actual - expected);
  if (deviation <= tolerance) return testing::AssertionSuccess();
  std::ostringstream out;
  out << std::setprecision(21) << "|" << actualText << " - " << expectedText << "| = " << deviation
      << " exceeds " << toleranceText << " = " << tolerance << "\n  " << actualText << " = "
      << actual << "\n  " << expectedText << " = " << expected;
  return testing::AssertionFailure() << out.str();
}

// |actual - expected| <= tolerance, all in ExtReal.
#define EXPECT_EXT_NEAR(actual, expected, tolerance) \
  EXPECT_PRED_FORMAT3(ExtRealNear, actual, expected, tolerance)

// Clears the exception flags, runs f and returns the flags among invalid
// operation, division by zero and overflow that it raised.
template <class F>
int RaisedTrappingExceptions(F&& f) {
  std::feclearexcept(FE_ALL_EXCEPT);
  f();
  return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

// Small pieces the reduction tests share: a state record built from zone
// data, and a fixture that fails a test whose arithmetic raised a
// floating-point fault that the program would have trapped.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>
#include <vector>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "reduction/reading_fit.h"

inline constexpr ExtReal kEps = std::numeric_limits<ExtReal>::epsilon();

// |actual - expected| <= tolerance in extended precision (EXPECT_NEAR would
// round all three to double first).
inline testing::AssertionResult ExtNear(const char* actualText, const char* expectedText,
                                        const char* toleranceText, ExtReal actual, ExtReal expected,
                                        ExtReal tolerance) {
  const ExtReal difference = actual - expected;
  if (std::fabs(difference) <= tolerance) return testing::AssertionSuccess();
  std::ostringstream text;
  text << std::setprecision(21) << actualText << " = " << actual << " differs from " << expectedText
       << " = " << expected << " by " << difference << ", more than " << toleranceText << " = "
       << tolerance;
  return testing::AssertionFailure() << text.str();
}
#define EXPECT_EXT_NEAR(actual, expected, tolerance) \
  EXPECT_PRED_FORMAT3(ExtNear, actual, expected, tolerance)

struct MirrorSetup {
  TestKind testKind = TestKind::foucault;
  ExtReal sourceDistance = 0.0L;  // 0: moving source
  ExtReal outerRadius = 100.0L;
  ExtReal innerRadius = 0.0L;
  std::vector<ExtReal> zoneRadius;
  std::vector<ExtReal> capX;
  std::vector<ExtReal> capY;  // empty: all 0
};

// The input group filled as the reader would, and nothing else: the record
// that ReduceMeasurement takes.
inline ReductionState MakeMeasurement(const MirrorSetup& setup) {
  ReductionState state;
  state.testKind = setup.testKind;
  state.sourceDistance = setup.sourceDistance;
  state.sourceMode = setup.sourceDistance == 0.0L ? SourceMode::moving : SourceMode::fixed;
  state.outerRadius = setup.outerRadius;
  state.innerRadius = setup.innerRadius;
  const int n = int(setup.zoneRadius.size());
  state.zoneCount = std::int16_t(n);
  state.zoneRadius.assign(n);
  state.capX.assign(n);
  state.capY.assign(n);
  for (int j = 1; j <= n; ++j) {
    state.zoneRadius[j] = setup.zoneRadius[std::size_t(j - 1)];
    state.capX[j] = setup.capX[std::size_t(j - 1)];
    state.capY[j] = setup.capY.empty() ? 0.0L : setup.capY[std::size_t(j - 1)];
  }
  return state;
}

// MakeMeasurement with the fit arrays prepared, for the phases one by one.
inline ReductionState MakeState(const MirrorSetup& setup) {
  ReductionState state = MakeMeasurement(setup);
  PrepareReadingFits(state);
  return state;
}

// The integral of f over [lo, hi] by the 5-point Gauss-Legendre rule on
// panels of at most 1 mm: exact to rounding for polynomials up to degree 9,
// so for the moments of quadratic and quartic profiles.
inline ExtReal GaussIntegral(const std::function<ExtReal(ExtReal)>& f, ExtReal lo, ExtReal hi) {
  const ExtReal k = 2.0L * std::sqrt(10.0L / 7.0L);
  const ExtReal node[5] = {-std::sqrt(5.0L + k) / 3.0L, -std::sqrt(5.0L - k) / 3.0L, 0.0L,
                           std::sqrt(5.0L - k) / 3.0L, std::sqrt(5.0L + k) / 3.0L};
  const ExtReal w1 = (322.0L - 13.0L * std::sqrt(70.0L)) / 900.0L;
  const ExtReal w2 = (322.0L + 13.0L * std::sqrt(70.0L)) / 900.0L;
  const ExtReal weight[5] = {w1, w2, 128.0L / 225.0L, w2, w1};
  const int panels = int(std::ceil(hi - lo));
  const ExtReal h = (hi - lo) / ExtReal(panels);
  ExtReal sum = 0.0L;
  for (int i = 0; i < panels; ++i) {
    const ExtReal mid = lo + (ExtReal(i) + 0.5L) * h;
    for (int j = 0; j < 5; ++j) sum += weight[j] * 0.5L * h * f(mid + 0.5L * h * node[j]);
  }
  return sum;
}

// The moments that the profile march leaves in odeYNext[2..7], for the
// profile z(r) over [innerRadius, outerRadius], computed independently.
inline void SetProfileMoments(ReductionState& state, const std::function<ExtReal(ExtReal)>& z) {
  const ExtReal b = state.innerRadius;
  const ExtReal a = state.outerRadius;
  state.odeYNext.fill(0.0L);
  state.odeYNext[1] = z(a);
  for (int k = 0; k <= 4; ++k) {
    state.odeYNext[2 + k] = GaussIntegral([&](ExtReal r) { return z(r) * std::pow(r, k); }, b, a);
  }
  state.odeYNext[7] = GaussIntegral([&](ExtReal r) { return z(r) * z(r) * r; }, b, a);
}

// The program runs with traps for invalid operations, division by zero and
// overflow; here the flags are checked instead, so a fault fails the test
// with a message rather than ending the test program.
class FloatingPointFaultFree : public ::testing::Test {
 protected:
  void SetUp() override { std::feclearexcept(FE_ALL_EXCEPT); }
  void TearDown() override {
    EXPECT_EQ(std::fetestexcept(FE_INVALID), 0) << "invalid operation raised";
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0) << "division by zero raised";
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0) << "overflow raised";
  }
};

// The Runge-Kutta step: its order against the Taylor sum of linear systems,
// the calls it makes to the right-hand side, and the marching protocol.
#include "numerics/ode_step.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "numerics_test_support.h"

namespace {

// Checks single steps against results known in closed form and records what the step hands to its
// right-hand side. OdeStep takes a start x and state y, calls the right-hand side four times and
// writes the new state to yOut. With restart set it starts from the x and y given; with restart
// clear it first moves x to ws.lastStepEnd and y to the previous yOut. The workspace therefore
// carries state between steps, and tests that depend on lastStepEnd set it themselves or take a
// first step with restart set.
constexpr ExtReal kEps = std::numeric_limits<ExtReal>::epsilon();
// One step of a few operations per stage on values of order 1.
constexpr ExtReal kStepTolerance = 8 * kEps;

// y' = A y for a 2 x 2 matrix A.
struct LinearSystem {
  std::array<std::array<ExtReal, 2>, 2> a;
  // With n = 1 only a[0][0] is used, and the second component of a state is ignored.
  int n;
  OdeRhs Rhs() const {
    // Captures the system by value, so the returned function stays valid after the LinearSystem it
    // came from is gone. The views count from 1 and the std::array from 0, hence the subtractions.
    return [*this](ExtReal, ConstRealView1 y, RealView1 dydx) {
      for (int i = 1; i <= n; ++i) {
        ExtReal sum = 0.0L;
        for (int j = 1; j <= n; ++j) sum += a[std::size_t(i - 1)][std::size_t(j - 1)] * y[j];
        dydx[i] = sum;
      }
    };
  }
  // sum over p = 0..4 of (h A)^p / p! applied to y: the classical Runge-Kutta
  // step is exactly this for a linear system.
  std::array<ExtReal, 2> TaylorStep(ExtReal h, std::array<ExtReal, 2> y) const {
    // Each term comes from the one before as h A term / p, which avoids matrix powers and
    // factorials. For the rotation with h = 0.25 and y = (1, 0) the first term is (0, -0.25) and
    // the second (-0.03125, 0), so the sum so far is (0.96875, -0.25).
    std::array<ExtReal, 2> term = y;
    std::array<ExtReal, 2> sum = y;
    for (int p = 1; p <= 4; ++p) {
      // Must start at zero because the products are added into it, and must be separate from term
      // because every row reads all components of the old term.
      std::array<ExtReal, 2> next{};
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
          next[std::size_t(i)] += a[std::size_t(i)][std::size_t(j)] * term[std::size_t(j)];
        next[std::size_t(i)] = next[std::size_t(i)] * h / static_cast<ExtReal>(p);
      }
      term = next;
      for (int i = 0; i < n; ++i) sum[std::size_t(i)] += term[std::size_t(i)];
    }
    return sum;
  }
};

struct TaylorCase {
  const char* what;
  LinearSystem system;
  ExtReal x, xEnd;
  std::array<ExtReal, 2> y;
};

// The backward cases have xEnd below x, so h is negative; both directions go through the same
// formula.
const TaylorCase kTaylorCases[] = {
    {"exponential, forward", {{{{1, 0}, {0, 0}}}, 1}, 0.0L, 0.1L, {1, 0}},
    {"exponential, backward", {{{{1, 0}, {0, 0}}}, 1}, 0.1L, 0.0L, {1.1L, 0}},
    {"rotation", {{{{0, 1}, {-1, 0}}}, 2}, 0.0L, 0.25L, {1, 0}},
    {"rotation, backward", {{{{0, 1}, {-1, 0}}}, 2}, 3.0L, 2.5L, {0.6L, -0.8L}},
};

TEST(OdeStep, MatchesTheFourthOrderTaylorSumOfALinearSystem) {
  NumericsWorkspace ws;
  for (const TaylorCase& c : kTaylorCases) {
    SCOPED_TRACE(c.what);
    // Set afresh for every case, since a step clears it and the next case would otherwise continue
    // from the end of this one.
    bool restart = true;
    ExtReal x = c.x;
    FixedArray<ExtReal, 2> y;
    FixedArray<ExtReal, 2> yOut;
    for (int i = 1; i <= 2; ++i) y[i] = c.y[std::size_t(i - 1)];
    OdeStep(ws, c.system.Rhs(), restart, x, c.xEnd, y, yOut, static_cast<std::int16_t>(c.system.n));
    const std::array<ExtReal, 2> expected = c.system.TaylorStep(c.xEnd - c.x, c.y);
    for (int i = 1; i <= c.system.n; ++i) {
      EXPECT_EXT_NEAR(yOut[i], expected[std::size_t(i - 1)], kStepTolerance) << "component " << i;
    }
  }
}

TEST(OdeStep, TheExponentialStepIsTheTaylorPolynomialOfETo01) {
  NumericsWorkspace ws;
  const ExtReal h = 0.1L;
  // The expected value is the polynomial, about 1.1051708333, not e^0.1. The two differ by roughly
  // 8e-8, far more than the tolerance, so a method of another order would fail here.
  const ExtReal taylor = 1.0L + h + h * h / 2.0L + h * h * h / 6.0L + h * h * h * h / 24.0L;
  bool restart = true;
  ExtReal x = 0.0L;
  FixedArray<ExtReal, 1> y;
  FixedArray<ExtReal, 1> yOut;
  y[1] = 1.0L;
  OdeStep(
      ws, [](ExtReal, ConstRealView1 s, RealView1 d) { d[1] = s[1]; }, restart, x, 0.1L, y, yOut,
      1);
  EXPECT_EXT_NEAR(yOut[1], taylor, kStepTolerance);
}

TEST(OdeStep, AConstantSlopeAddsTheStepLength) {
  NumericsWorkspace ws;
  struct SlopeCase {
    ExtReal x, xEnd, y;
  };
  // With slope 1 in all four stages the weighted mean is 1 and the step adds h: 2 + 0.75 = 2.75 in
  // the first case. The others cover a backward step, a length that is not exact in binary and a
  // zero length.
  const SlopeCase cases[] = {
      {1.0L, 1.75L, 2.0L}, {0.0L, -0.5L, 3.0L}, {0.1L, 0.3L, 0.0L}, {2.0L, 2.0L, -1.0L}};
  for (const SlopeCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "from " << static_cast<double>(c.x) << " to " << static_cast<double>(c.xEnd));
    bool restart = true;
    ExtReal x = c.x;
    FixedArray<ExtReal, 1> y;
    FixedArray<ExtReal, 1> yOut;
    y[1] = c.y;
    OdeStep(
        ws, [](ExtReal, ConstRealView1, RealView1 d) { d[1] = 1.0L; }, restart, x, c.xEnd, y, yOut,
        1);
    EXPECT_EXT_NEAR(yOut[1], c.y + (c.xEnd - c.x), kStepTolerance * 4.0L);
  }
}

// Records every call of the right-hand side.
struct Call {
  ExtReal x;
  // Kept only to compare addresses; it is not dereferenced once the call has returned.
  const ExtReal* yData;
  int ySize;
  int dydxSize;
};

TEST(OdeStep, CallsTheRightHandSideFourTimesAtStartMidpointMidpointAndEnd) {
  NumericsWorkspace ws;
  struct StepCase {
    ExtReal x0, xEnd;
  };
  // In the second step x + (xEnd - x) rounds to 0, not to xEnd.
  const StepCase cases[] = {{0.1L, 0.3L}, {1.0L, 1e-20L}};
  for (const StepCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "from " << static_cast<double>(c.x0) << " to " << static_cast<double>(c.xEnd));
    std::vector<Call> calls;
    auto rhs = [&](ExtReal at, ConstRealView1 s, RealView1 d) {
      // Records the view sizes too, because the right-hand side must see n components and not the
      // full storage of the arrays.
      calls.push_back({at, s.data(), s.size(), d.size()});
      for (int i = 1; i <= d.size(); ++i) d[i] = s[i] * at;
    };
    bool restart = true;
    ExtReal x = c.x0;
    FixedArray<ExtReal, 8> y;
    FixedArray<ExtReal, 8> yOut;
    y.fill(1.0L);
    // Seven equations in arrays of eight, so a view built from the storage size would show up as
    // 8.
    OdeStep(ws, rhs, restart, x, c.xEnd, y, yOut, 7);

    // Compared for exact equality, so the order of operations counts: half the length is formed
    // first and the start added last.
    const ExtReal xm = (c.xEnd - c.x0) * 0.5L + c.x0;
    // Stops here on a wrong count, because the lines below index four entries.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].x, c.x0);
    EXPECT_EQ(calls[1].x, xm);
    EXPECT_EQ(calls[2].x, xm);
    EXPECT_EQ(calls[3].x, c.xEnd);  // the end abscissa itself, not x + h
    EXPECT_EQ(calls[0].yData, y.view().data()) << "the first stage reads the caller's own state";
    for (const Call& call : calls) {
      EXPECT_EQ(call.ySize, 7);
      EXPECT_EQ(call.dydxSize, 7);
    }
  }
}

TEST(OdeStep, AZeroLengthStepCallsFourTimesAtXAndReturnsTheStartState) {
  NumericsWorkspace ws;
  struct ZeroCase {
    const char* what;
    std::vector<ExtReal> y;
  };
  const ZeroCase cases[] = {
      {"zero state of seven components", {0, 0, 0, 0, 0, 0, 0}},
      {"exactly representable state", {1.0L, -2.5L}},
  };
  for (const ZeroCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ExtReal> abscissae;
    auto rhs = [&](ExtReal at, ConstRealView1, RealView1 d) {
      abscissae.push_back(at);
      // The slopes are nonzero on purpose: only the zero step length may cancel them. The negative
      // ones yield products of -0, which test the sign of a zero result.
      for (int i = 1; i <= d.size(); ++i) d[i] = (i % 2 == 0) ? -3.0L : 5.0L;
    };
    const int n = static_cast<int>(c.y.size());
    bool restart = true;
    ExtReal x = 25.0L;
    FixedArray<ExtReal, kMaxEquations> y;
    FixedArray<ExtReal, kMaxEquations> yOut;
    for (int i = 1; i <= n; ++i) y[i] = c.y[std::size_t(i - 1)];
    OdeStep(ws, rhs, restart, x, 25.0L, y, yOut, static_cast<std::int16_t>(n));
    EXPECT_EQ(abscissae, std::vector<ExtReal>(4, 25.0L));
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(yOut[i], c.y[std::size_t(i - 1)]) << "component " << i;
      // EXPECT_EQ treats 0 and -0 as equal, so the sign needs its own check. Adding -0 to a state
      // of +0 gives +0, while a result built from -0 alone would keep the minus sign.
      EXPECT_FALSE(std::signbit(yOut[i]) && c.y[std::size_t(i - 1)] == 0.0L)
          << "component " << i << " is a negative zero";
    }
  }
}

TEST(OdeStep, MarchesByMovingOnlyTheEndAbscissa) {
  NumericsWorkspace ws;
  const LinearSystem rotation{{{{0, 1}, {-1, 0}}}, 2};
  std::vector<ExtReal> abscissae;
  const OdeRhs inner = rotation.Rhs();
  // Holds inner and abscissae by reference, so both must outlive every step that uses rhs.
  auto rhs = [&](ExtReal at, ConstRealView1 s, RealView1 d) {
    abscissae.push_back(at);
    inner(at, s, d);
  };

  bool restart = true;
  ExtReal x = 0.0L;
  ExtReal xEnd = 0.1L;
  FixedArray<ExtReal, 2> y;
  FixedArray<ExtReal, 2> yOut;
  y[1] = 1.0L;
  y[2] = 0.0L;
  OdeStep(ws, rhs, restart, x, xEnd, y, yOut, 2);
  EXPECT_FALSE(restart);
  // The first step leaves x and y at the start of the interval; the result is only in yOut and the
  // end only in ws.lastStepEnd.
  EXPECT_EQ(x, 0.0L);
  EXPECT_EQ(y[1], 1.0L);
  EXPECT_EQ(y[2], 0.0L);
  EXPECT_EQ(ws.lastStepEnd, 0.1L);
  const std::array<ExtReal, 2> expected = rotation.TaylorStep(0.1L, {1, 0});
  EXPECT_EXT_NEAR(yOut[1], expected[0], kStepTolerance);
  EXPECT_EXT_NEAR(yOut[2], expected[1], kStepTolerance);

  // A copy, because the second step reads yOut as its start and then overwrites it.
  const FixedArray<ExtReal, 2> first = yOut;
  abscissae.clear();
  xEnd = 0.2L;
  // restart is now clear, so the caller changes nothing but xEnd; x and y are brought forward
  // inside the call.
  OdeStep(ws, rhs, restart, x, xEnd, y, yOut, 2);
  EXPECT_EQ(x, 0.1L) << "the step starts where the previous one ended";
  EXPECT_EQ(y[1], first[1]);
  EXPECT_EQ(y[2], first[2]);
  ASSERT_EQ(abscissae.size(), 4u);
  EXPECT_EQ(abscissae[0], 0.1L);
  EXPECT_EQ(ws.lastStepEnd, 0.2L);

  // The same step made afresh from the first result gives the same bits.
  bool freshRestart = true;
  ExtReal freshX = 0.1L;
  FixedArray<ExtReal, 2> freshY = first;
  FixedArray<ExtReal, 2> freshOut;
  // Comes after the checks on abscissae and lastStepEnd, since it adds four more entries and
  // writes the workspace again.
  OdeStep(ws, rhs, freshRestart, freshX, 0.2L, freshY, freshOut, 2);
  EXPECT_EQ(yOut[1], freshOut[1]);
  EXPECT_EQ(yOut[2], freshOut[2]);
}

TEST(OdeStep, WithNoEquationsStillCallsFourTimesAndMovesOnlyTheMarchState) {
  NumericsWorkspace ws;
  for (bool startFresh : {true, false}) {
    SCOPED_TRACE(startFresh ? "restart set" : "restart clear");
    // Differs from both x and xEnd, so the final x tells which start was used: 1 with restart set,
    // 4 with it clear.
    ws.lastStepEnd = 4.0L;
    int calls = 0;
    auto rhs = [&](ExtReal, ConstRealView1, RealView1) { ++calls; };
    bool restart = startFresh;
    ExtReal x = 1.0L;
    FixedArray<ExtReal, 1> y;
    FixedArray<ExtReal, 1> yOut;
    y[1] = 7.0L;
    yOut[1] = 9.0L;
    OdeStep(ws, rhs, restart, x, 5.0L, y, yOut, 0);
    EXPECT_EQ(calls, 4);
    EXPECT_FALSE(restart);
    EXPECT_EQ(ws.lastStepEnd, 5.0L);
    EXPECT_EQ(x, startFresh ? 1.0L : 4.0L);
    EXPECT_EQ(y[1], 7.0L);
    // y and yOut hold different values, so a copy in either direction would be noticed even though
    // n is 0.
    EXPECT_EQ(yOut[1], 9.0L);
  }
}

TEST(OdeStep, RefusesMoreEquationsThanItsWorkArraysHold) {
  NumericsWorkspace ws;
  // One above the limit and one below zero; zero itself is accepted, as the test before shows.
  for (int n : {kMaxEquations + 1, -1}) {
    SCOPED_TRACE(testing::Message() << "n = " << n);
    ws.lastStepEnd = 4.0L;
    int calls = 0;
    auto rhs = [&](ExtReal, ConstRealView1, RealView1) { ++calls; };
    bool restart = true;
    ExtReal x = 1.0L;
    // One element more than the limit, so the caller's arrays do hold n values and the refusal
    // depends on the work arrays alone.
    FixedArray<ExtReal, kMaxEquations + 1> y;
    FixedArray<ExtReal, kMaxEquations + 1> yOut;
    y.fill(7.0L);
    yOut.fill(9.0L);
    OdeStep(ws, rhs, restart, x, 5.0L, y, yOut, static_cast<std::int16_t>(n));
    // A refusal returns no status. It shows only in that nothing happens: no call is made, restart
    // stays set, and x, the march state and both arrays keep their values.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(restart);
    EXPECT_EQ(x, 1.0L);
    EXPECT_EQ(ws.lastStepEnd, 4.0L);
    for (int i = 1; i <= kMaxEquations + 1; ++i) {
      EXPECT_EQ(y[i], 7.0L);
      EXPECT_EQ(yOut[i], 9.0L);
    }
  }
}

TEST(OdeStep, HandlesTheLargestSystemItsWorkArraysHold) {
  NumericsWorkspace ws;
  // Twenty uncoupled equations y_i' = i: each ends at y_i + i h.
  bool restart = true;
  ExtReal x = 0.0L;
  FixedArray<ExtReal, kMaxEquations> y;
  FixedArray<ExtReal, kMaxEquations> yOut;
  y.fill(1.0L);
  OdeStep(
      ws,
      [](ExtReal, ConstRealView1, RealView1 d) {
        for (int i = 1; i <= d.size(); ++i) d[i] = static_cast<ExtReal>(i);
      },
      restart, x, 0.5L, y, yOut, kMaxEquations);
  for (int i = 1; i <= kMaxEquations; ++i) {
    // The expected values grow with i, for example 1 + 0.5 * 4 = 3 at i = 4, so the absolute
    // tolerance is widened to match.
    EXPECT_EXT_NEAR(yOut[i], 1.0L + 0.5L * static_cast<ExtReal>(i), kStepTolerance * 16.0L) << i;
  }
}

}  // namespace

// The start-up tables of J0 and J1, measured against the standard library's
// Bessel functions on a dense grid.
#include "numerics/bessel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numerics/bspline.h"
#include "numerics/ode_step.h"
#include "numerics_test_support.h"

namespace {

// The accuracy the order-7 fit reaches on the sampled range, and at 0, where
// the abscissa weight gives the fit no hold.
constexpr ExtReal kTableTolerance = 1e-5L;
constexpr ExtReal kOriginTolerance = 2e-5L;

class BesselTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { built_ = BuildBesselTables(); }
  static bool built_;
};
bool BesselTablesTest::built_ = false;

TEST(BesselRhs, GivesTheBesselSystemAndItsLimitAtTheOrigin) {
  struct RhsCase {
    ExtReal x;
    ExtReal y1, y2;
    ExtReal d1, d2;
  };
  const RhsCase cases[] = {
      {0.0L, 1.0L, 0.0L, 0.0L, 0.5L},   // J1'(0) = 1/2
      {2.0L, 0.5L, 1.0L, -1.0L, 0.0L},  // 0.5 - 1/2
      {-4.0L, 3.0L, 2.0L, -2.0L, 3.5L},
  };
  for (const RhsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "x = " << static_cast<double>(c.x));
    FixedArray<ExtReal, 2> y;
    FixedArray<ExtReal, 2> dydx;
    y[1] = c.y1;
    y[2] = c.y2;
    EXPECT_EQ(RaisedTrappingExceptions([&] { BesselRhs(c.x, y, dydx); }), 0);
    EXPECT_EQ(dydx[1], c.d1);
    EXPECT_EQ(dydx[2], c.d2);
  }
}

TEST_F(BesselTablesTest, HaveSevenFoldEndKnotsAndUnitSpacedInteriorKnots) {
  ASSERT_TRUE(built_);
  EXPECT_EQ(besselTables.order, 7);
  EXPECT_EQ(besselTables.nKnots, 33);
  EXPECT_EQ(besselTables.nCoef, 26);
  for (int i = 1; i <= 33; ++i) {
    const ExtReal expected = i <= 7 ? 0.0L : (i >= 27 ? 20.0L : static_cast<ExtReal>(i - 7));
    EXPECT_EQ(besselTables.t[i], expected) << "knot " << i;
  }
}

TEST_F(BesselTablesTest, FollowTheStandardLibraryWithinTheTableToleranceOnADenseGrid) {
  NumericsWorkspace ws;
  ASSERT_TRUE(built_);
  struct Worst {
    ExtReal deviation = 0.0L;
    ExtReal x = 0.0L;
  };
  Worst worst0;
  Worst worst1;
  // 0.1 to 19.6 in steps of 0.001.
  for (int step = 100; step <= 19600; ++step) {
    const ExtReal x = static_cast<ExtReal>(step) / 1000.0L;
    const ExtReal d0 = std::fabs(BesselJ0(ws, x) - std::cyl_bessel_j(0.0L, x));
    const ExtReal d1 = std::fabs(BesselJ1(ws, x) - std::cyl_bessel_j(1.0L, x));
    if (d0 > worst0.deviation) worst0 = {d0, x};
    if (d1 > worst1.deviation) worst1 = {d1, x};
  }
  EXPECT_LT(worst0.deviation, kTableTolerance)
      << "J0: largest deviation " << static_cast<double>(worst0.deviation)
      << " at x = " << static_cast<double>(worst0.x);
  EXPECT_LT(worst1.deviation, kTableTolerance)
      << "J1: largest deviation " << static_cast<double>(worst1.deviation)
      << " at x = " << static_cast<double>(worst1.x);
}

TEST_F(BesselTablesTest, AtTheOriginGiveTheFirstCoefficientsCloseToOneAndZero) {
  NumericsWorkspace ws;
  ASSERT_TRUE(built_);
  // Only the first B-spline is nonzero at the seven-fold first knot.
  EXPECT_EQ(BesselJ0(ws, 0.0L), besselTables.c0[1]);
  EXPECT_EQ(BesselJ1(ws, 0.0L), besselTables.c1[1]);
  EXPECT_EXT_NEAR(BesselJ0(ws, 0.0L), 1.0L, kOriginTolerance);
  EXPECT_EXT_NEAR(BesselJ1(ws, 0.0L), 0.0L, kOriginTolerance);
}

TEST_F(BesselTablesTest, LeaveTheAbscissaWeightedResidualOrthogonalToEveryBSpline) {
  NumericsWorkspace ws;
  // The least-squares condition itself: for every B-spline B_r of the tables,
  // the sum over the samples at 0.1, 0.2, ..., 19.8 of x (spline(x) - y(x))
  // B_r(x) vanishes, y being the Runge-Kutta solution at the samples.
  ASSERT_TRUE(built_);
  const BesselTables& tab = besselTables;
  FixedArray<ExtReal, 26> gradient0;
  FixedArray<ExtReal, 26> gradient1;
  FixedArray<ExtReal, 26> scale;
  gradient0.fill(0.0L);
  gradient1.fill(0.0L);
  scale.fill(0.0L);
  bool restart = true;
  ExtReal x = 0.0L;
  ExtReal xEnd = 0.1L;
  FixedArray<ExtReal, 2> y;
  FixedArray<ExtReal, 2> yOut;
  y[1] = 1.0L;
  y[2] = 0.0L;
  for (int s = 1; s <= 198; ++s) {
    OdeStep(ws, BesselRhs, restart, x, xEnd, y, yOut, 2);
    const ExtReal residual0 = BesselJ0(ws, xEnd) - yOut[1];
    const ExtReal residual1 = BesselJ1(ws, xEnd) - yOut[2];
    for (int r = 1; r <= 26; ++r) {
      // B_r at xEnd through a coefficient vector that selects it.
      FixedArray<ExtReal, 26> unit;
      unit.fill(0.0L);
      unit[r] = 1.0L;
      const ExtReal b = EvaluateSpline(ws, tab.t, tab.nKnots, tab.order, unit, xEnd);
      gradient0[r] += xEnd * residual0 * b;
      gradient1[r] += xEnd * residual1 * b;
      scale[r] += xEnd * b;
    }
    xEnd = xEnd + 0.1L;
  }
  // Rounding in the normal equations of order 26 leaves a small fraction of
  // the weight of each B-spline; a wrong weight or a missing term leaves
  // about the fit error (1e-6 and more) times that weight.
  constexpr ExtReal kResidualFraction = 1e-15L;
  for (int r = 1; r <= 26; ++r) {
    EXPECT_EXT_NEAR(gradient0[r], 0.0L, kResidualFraction * scale[r]) << "J0, B-spline " << r;
    EXPECT_EXT_NEAR(gradient1[r], 0.0L, kResidualFraction * scale[r]) << "J1, B-spline " << r;
  }
}

TEST_F(BesselTablesTest, BuildingAgainGivesTheSameTables) {
  ASSERT_TRUE(built_);
  const BesselTables first = besselTables;
  ASSERT_TRUE(BuildBesselTables());
  for (int i = 1; i <= 26; ++i) {
    EXPECT_EQ(besselTables.c0[i], first.c0[i]) << "J0 coefficient " << i;
    EXPECT_EQ(besselTables.c1[i], first.c1[i]) << "J1 coefficient " << i;
  }
}

TEST_F(BesselTablesTest, HoldTheirEndValuesOutsideTheTableRangeWithoutATrap) {
  NumericsWorkspace ws;
  ASSERT_TRUE(built_);
  const ExtReal justBelow20 = std::nextafter(20.0L, 0.0L);
  struct OutsideCase {
    ExtReal x;
    ExtReal j0, j1;  // the values held there
  };
  const OutsideCase cases[] = {
      {-0.5L, besselTables.c0[1], besselTables.c1[1]},
      {-std::numeric_limits<ExtReal>::max(), besselTables.c0[1], besselTables.c1[1]},
      {20.0L, BesselJ0(ws, justBelow20), BesselJ1(ws, justBelow20)},
      {25.0L, BesselJ0(ws, justBelow20), BesselJ1(ws, justBelow20)},
      {std::numeric_limits<ExtReal>::max(), BesselJ0(ws, justBelow20), BesselJ1(ws, justBelow20)},
  };
  for (const OutsideCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "x = " << static_cast<double>(c.x));
    ExtReal j0 = 0.0L;
    ExtReal j1 = 0.0L;
    EXPECT_EQ(RaisedTrappingExceptions([&] {
                j0 = BesselJ0(ws, c.x);
                j1 = BesselJ1(ws, c.x);
              }),
              0);
    // The limit from the left at 20 agrees with the value one ulp below it to
    // far better than the table tolerance.
    EXPECT_EXT_NEAR(j0, c.j0, kTableTolerance * 1e-6L);
    EXPECT_EXT_NEAR(j1, c.j1, kTableTolerance * 1e-6L);
  }
}

}  // namespace

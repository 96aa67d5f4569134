// The profile march: its grid for whole, fractional and short annuli, and
// profiles of mirrors whose surface equation has a closed-form solution.
#include "reduction/surface_integration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "reduction_fixture.h"
#include "runtime/fp_traps.h"
#include "support/same_bits.h"

namespace {

// Readings that place every zone's located point at the same axial position
// c: with a moving source the surface is then the circle about (0, c), in the
// Foucault test because every normal passes through (0, c), in the poor man's
// caustic test because every centre of curvature lies there.
MirrorSetup ConcentricSetup(TestKind testKind, ExtReal a, ExtReal b, ExtReal c) {
  MirrorSetup setup;
  setup.testKind = testKind;
  setup.outerRadius = a;
  setup.innerRadius = b;
  setup.zoneRadius = {b + (a - b) * 0.25L, b + (a - b) * 0.75L};
  setup.capX = {c, c};
  return setup;
}

// Classical Runge-Kutta with 1 mm steps on a circle of radius near c: the
// local error is of order h^5 z^(5) / 120 with z^(5) ~ 15 r / c^4, so over a
// few hundred steps the height is exact to well below 1e-10 mm.
constexpr ExtReal kRungeKuttaTolerance = 1.0e-10L;

class SurfaceIntegration : public FloatingPointFaultFree {};

TEST_F(SurfaceIntegration, PutsOnePointPerMillimetreFromTheInnerRadiusAndTheLastAtTheEdge) {
  struct Row {
    ExtReal a;
    ExtReal b;
    int profileLast;
  };
  const Row rows[] = {{100.0L, 0.0L, 100}, {101.6L, 25.0L, 77}, {100.0L, 99.5L, 1},
                      {100.0L, 99.0L, 1},  {2.5L, 0.0L, 3},     {100.25L, 0.25L, 100}};
  for (TestKind testKind : {TestKind::foucault, TestKind::caustic, TestKind::poorMan}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "test " << int(testKind) << ", a " << double(row.a)
                                      << ", b " << double(row.b));
      ReductionState state = MakeState(ConcentricSetup(testKind, row.a, row.b, 2000.0L));
      FitTestReadings(state);
      IntegrateSurface(state);
      ASSERT_EQ(state.profileLast, row.profileLast);
      ASSERT_EQ(state.profileR.size(), row.profileLast + 1);
      ASSERT_EQ(state.profileZ.size(), row.profileLast + 1);
      for (int i = 0; i < row.profileLast; ++i) EXPECT_EQ(state.profileR[i], row.b + i) << i;
      EXPECT_EQ(state.profileR[row.profileLast], row.a);
      EXPECT_EQ(state.profileZ[0], 0.0L);
      EXPECT_FALSE(state.odeRestart);
    }
  }
}

TEST_F(SurfaceIntegration, TheLastStepOfAFractionalEdgeIsShort) {
  ReductionState state = MakeState(ConcentricSetup(TestKind::foucault, 101.6L, 25.0L, 2000.0L));
  FitTestReadings(state);
  IntegrateSurface(state);
  EXPECT_EQ(state.profileR[76], 101.0L);
  EXPECT_EXT_NEAR(state.profileR[77] - state.profileR[76], 0.6L, 100.0L * kEps);
  EXPECT_EQ(state.stepEnd, 101.6L);
}

// Every test and source mode whose surface equation with constant readings is
// solved by the circle about (0, c) through (b, 0); for a fixed source at
// (0, c) too, since the reflected rays then return to the source.
TEST_F(SurfaceIntegration, ConcentricReadingsGiveTheCircleAboutTheirPoint) {
  struct Row {
    TestKind testKind;
    ExtReal a;
    ExtReal b;
    bool fixedSourceAtC;
  };
  const Row rows[] = {
      {TestKind::foucault, 100.0L, 0.0L, false}, {TestKind::foucault, 101.6L, 25.0L, false},
      {TestKind::foucault, 101.6L, 25.0L, true}, {TestKind::caustic, 150.0L, 40.0L, false},
      {TestKind::caustic, 150.0L, 40.0L, true},  {TestKind::poorMan, 100.0L, 0.0L, false},
      {TestKind::poorMan, 100.0L, 0.0L, true}};
  const ExtReal c = 2000.0L;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "test " << int(row.testKind) << ", a " << double(row.a)
                                    << ", b " << double(row.b) << ", fixed " << row.fixedSourceAtC);
    MirrorSetup setup = ConcentricSetup(row.testKind, row.a, row.b, c);
    if (row.fixedSourceAtC) setup.sourceDistance = c;
    ReductionState state = MakeState(setup);
    FitTestReadings(state);
    IntegrateSurface(state);
    const ExtReal radius2 = c * c + row.b * row.b;
    ExtReal worst = 0.0L;
    int worstAt = 0;
    for (int i = 0; i <= state.profileLast; ++i) {
      const ExtReal r = state.profileR[i];
      const ExtReal exact = c - std::sqrt(radius2 - r * r);
      const ExtReal deviation = std::fabs(state.profileZ[i] - exact);
      if (deviation > worst) {
        worst = deviation;
        worstAt = i;
      }
    }
    EXPECT_LE(worst, kRungeKuttaTolerance) << "worst at point " << worstAt;
  }
}

// The poor man's caustic readings fix only the curvature. With a hole the
// start slope at the rim comes from the surface between the axis and b: for
// the circle about (0, c) it is b / c, and a start slope of 0 would tilt the
// profile by that much (about 1 mm at the edge here).
TEST_F(SurfaceIntegration, AHoledPoorMansCausticProfileStartsWithTheRimSlope) {
  const ExtReal c = 2000.0L;
  for (ExtReal r0 : {0.0L, c}) {
    for (ExtReal b : {10.0L, 25.0L, 40.5L}) {
      SCOPED_TRACE(testing::Message() << "b " << double(b) << ", source " << double(r0));
      MirrorSetup setup = ConcentricSetup(TestKind::poorMan, 101.6L, b, c);
      setup.sourceDistance = r0;
      ReductionState state = MakeState(setup);
      FitTestReadings(state);
      IntegrateSurface(state);
      // The second march from the axis starts at the height that the first
      // found, so its circle has radius c + (b / c)^2 c / 2 instead of c: the
      // rim slope is short by (b / c)^5 / 4, a tilt over a - b of that much.
      const ExtReal a = state.outerRadius;
      const ExtReal tilt = std::pow(b / c, 5) / 4.0L * (a - b);
      const ExtReal radius2 = c * c + b * b;
      ExtReal worst = 0.0L;
      for (int i = 0; i <= state.profileLast; ++i) {
        const ExtReal r = state.profileR[i];
        worst = std::fmax(worst, std::fabs(state.profileZ[i] - (c - std::sqrt(radius2 - r * r))));
      }
      EXPECT_LE(worst, 2.0L * tilt + kRungeKuttaTolerance);
      EXPECT_EQ(state.profileR[0], b);
      EXPECT_EQ(state.profileZ[0], 0.0L);
    }
  }
}

// The moments are integrated along with the height; for a quadrature the
// Runge-Kutta step is Simpson's rule, whose error over [b, a] is at most
// (a - b) h^4 max|f''''| / 2880 with h = 1 mm. For z ~ r^2 / (2c) the fourth
// derivatives of the integrands z, z r, ..., z r^4 and z^2 r are bounded by
// the values below (twice the leading term covers the terms of z after r^2).
TEST_F(SurfaceIntegration, LeavesTheMomentsOfTheProfileInTheFinalState) {
  const ExtReal c = 2000.0L;
  const ExtReal a = 101.6L;
  const ExtReal b = 25.0L;
  ReductionState state = MakeState(ConcentricSetup(TestKind::foucault, a, b, c));
  FitTestReadings(state);
  IntegrateSurface(state);
  ReductionState reference = MakeState(ConcentricSetup(TestKind::foucault, a, b, c));
  const ExtReal radius2 = c * c + b * b;
  SetProfileMoments(reference, [&](ExtReal r) { return c - std::sqrt(radius2 - r * r); });
  const ExtReal c3 = c * c * c;
  const ExtReal fourthDerivative[8] = {
      0.0L,      0.0L,          4.0L / c3,          15.0L * a / c3,
      12.0L / c, 60.0L * a / c, 180.0L * a * a / c, 30.0L * a / (c * c)};
  EXPECT_EXT_NEAR(state.odeYNext[1], reference.odeYNext[1], kRungeKuttaTolerance);
  for (int k = 2; k <= 7; ++k) {
    SCOPED_TRACE(testing::Message() << "component " << k);
    const ExtReal simpson = (a - b) * 2.0L * fourthDerivative[k] / 2880.0L;
    // The height's own error, weighted like the integrand.
    const ExtReal heights = (a - b) * kRungeKuttaTolerance * std::pow(a, k == 7 ? 1 : k - 2);
    EXPECT_EXT_NEAR(state.odeYNext[k], reference.odeYNext[k], simpson + heights);
  }
}

// With the traps masked (a trial) the march takes its steps component by
// component, with the traps enabled stage by stage, as the generic step does:
// the two must agree in every bit of everything the march leaves, zero's sign
// included, for every test and source, with and without a hole and with a
// short last step. The readings are those of no particular mirror, so that
// the slope and, in the caustic test, the lateral reading vary along the
// march. Inner radii of a fraction of a millimetre give every step and
// midpoint its own rounding, and one of them a last whole step that ends
// exactly at the edge.

ReductionState MarchedRecord(TestKind testKind, ExtReal sourceDistance, ExtReal a, ExtReal b,
                             bool traps) {
  MirrorSetup setup;
  setup.testKind = testKind;
  setup.sourceDistance = sourceDistance;
  setup.outerRadius = a;
  setup.innerRadius = b;
  setup.zoneRadius = {b + (a - b) * 0.2L, b + (a - b) * 0.55L, b + (a - b) * 0.9L};
  setup.capX = {2000.3L, 2000.9L, 2002.1L};
  if (testKind == TestKind::caustic) setup.capY = {-0.03L, -0.21L, -0.55L};
  ReductionState state = MakeState(setup);
  FitTestReadings(state);
  if (traps) EnableFloatingPointTraps();
  IntegrateSurface(state);
  if (traps) fedisableexcept(kFloatingPointFaults);
  return state;
}

TEST_F(SurfaceIntegration, StepsComponentByComponentWithTheBitsOfTheStageByStageStep) {
  struct Grid {
    ExtReal a;
    ExtReal b;
  };
  const Grid grids[] = {{100.0L, 0.0L}, {101.6L, 25.0L}, {60.3L, -0.0L},
                        {2.5L, 0.0L},   {101.6L, 12.7L}, {100.3L, 0.3L}};
  for (TestKind testKind : {TestKind::foucault, TestKind::caustic, TestKind::poorMan}) {
    for (ExtReal sourceDistance : {0.0L, 2000.0L}) {
      for (const Grid& grid : grids) {
        SCOPED_TRACE(testing::Message()
                     << "test " << int(testKind) << ", source " << double(sourceDistance) << ", a "
                     << double(grid.a) << ", b " << double(grid.b));
        const ReductionState staged = MarchedRecord(testKind, sourceDistance, grid.a, grid.b, true);
        const ReductionState fast = MarchedRecord(testKind, sourceDistance, grid.a, grid.b, false);
        ASSERT_EQ(fast.profileLast, staged.profileLast);
        for (int i = 0; i <= staged.profileLast; ++i) {
          EXPECT_TRUE(SameBits(fast.profileZ[i], staged.profileZ[i])) << "point " << i;
          EXPECT_TRUE(SameBits(fast.profileR[i], staged.profileR[i])) << "point " << i;
        }
        for (int k = 1; k <= 8; ++k) {
          EXPECT_TRUE(SameBits(fast.odeY[k], staged.odeY[k])) << "component " << k;
          EXPECT_TRUE(SameBits(fast.odeYNext[k], staged.odeYNext[k])) << "component " << k;
        }
        EXPECT_TRUE(SameBits(fast.stepStart, staged.stepStart));
        EXPECT_TRUE(SameBits(fast.stepEnd, staged.stepEnd));
        EXPECT_TRUE(SameBits(fast.numerics.lastStepEnd, staged.numerics.lastStepEnd));
        // Not a flat profile, so that the comparison means something.
        EXPECT_NE(staged.odeYNext[1], 0.0L);
      }
    }
  }
}

}  // namespace

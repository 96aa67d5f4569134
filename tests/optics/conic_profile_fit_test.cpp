// The area-weighted conic fit on exact conic profiles: an exact conic leaves
// no residual on any grid, so whatever the quadrature weights the fit must
// return the mirror's own height offset, vertex radius and conic constant.
#include "optics/conic_profile_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "optics_test_states.h"
#include "support/exact_mirror.h"

namespace {

using optics_test::MakeGridState;

constexpr ExtReal kEps = std::numeric_limits<ExtReal>::epsilon();
// Rounding of the normal equations, whose matrix spans some eleven decades
// (1 against (r^4 / 8 R^3)^2): a few thousand epsilons of each parameter.
constexpr ExtReal kRadiusRounding = 1.0e-9L;   // mm, for R = 2000 mm
constexpr ExtReal kOffsetRounding = 1.0e-13L;  // mm
constexpr ExtReal kConicRounding = 1.0e-9L;
// A Gauss-Newton fit of a zero-residual problem converges quadratically.
constexpr int kFewSteps = 8;

struct ConicCase {
  const char* name;
  ExtReal conicConstant;
  ExtReal innerRadius;
};
constexpr ConicCase kCases[] = {
    {"sphere", 0.0L, 0.0L},        {"prolate ellipsoid", -0.6L, 0.0L},
    {"paraboloid", -1.0L, 0.0L},   {"hyperboloid", -1.2L, 0.0L},
    {"hyperboloid", -3.0L, 0.0L},  {"oblate ellipsoid", 0.8L, 0.0L},
    {"sphere", 0.0L, 25.0L},       {"hyperboloid", -1.2L, 25.0L},
    {"hyperboloid", -3.0L, 37.5L},
};

MirrorShape Mirror(const ConicCase& c) {
  MirrorShape mirror;
  mirror.outerRadius = 100.0L;
  mirror.innerRadius = c.innerRadius;
  mirror.vertexRadius = 2000.0L;
  mirror.conicConstant = c.conicConstant;
  return mirror;
}

// The profile of the mirror on the grid of the reduction; the conic's own
// offset in that frame is minus its sag at the inner radius.
ReductionState ExactProfile(const MirrorShape& mirror) {
  ReductionState state = MakeGridState(mirror.innerRadius, mirror.outerRadius);
  for (int i = 0; i <= state.profileLast; ++i) {
    state.profileZ[i] = SurfaceHeight(mirror, state.profileR[i]);
  }
  return state;
}

ExtReal OffsetOf(const MirrorShape& mirror) {
  ConicProfile vertex;
  vertex.vertexRadius = mirror.vertexRadius;
  vertex.conicConstant = mirror.conicConstant;
  return -ConicAt(vertex, mirror.innerRadius).z;
}

TEST(ConicProfileFit, ReturnsTheVertexRadiusAndOffsetOfAnExactConicOfTheHeldConstant) {
  for (const ConicCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.name << " K = " << double(c.conicConstant)
                                    << ", hole radius " << double(c.innerRadius));
    const MirrorShape mirror = Mirror(c);
    const ReductionState state = ExactProfile(mirror);
    ConicProfile start;
    start.vertexRadius = mirror.vertexRadius * 1.02L;  // a parabola fit's radius is off like this
    start.conicConstant = c.conicConstant;
    const ConicFit fit = FitConicProfile(state, start, false);
    EXPECT_EQ(fit.status, ConicFitStatus::converged);
    EXPECT_LE(fit.steps, kFewSteps);
    EXPECT_EXT_NEAR(fit.conic.vertexRadius, mirror.vertexRadius, kRadiusRounding);
    EXPECT_EXT_NEAR(fit.conic.heightOffset, OffsetOf(mirror), kOffsetRounding);
    EXPECT_EQ(fit.conic.conicConstant, c.conicConstant);
  }
}

TEST(ConicProfileFit, FindsTheConicConstantWhenItIsFree) {
  for (const ConicCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.name << " K = " << double(c.conicConstant)
                                    << ", hole radius " << double(c.innerRadius));
    const MirrorShape mirror = Mirror(c);
    const ReductionState state = ExactProfile(mirror);
    ConicProfile start;  // from the paraboloid, as from a parabola fit
    start.vertexRadius = mirror.vertexRadius * 0.99L;
    start.conicConstant = -1.0L;
    const ConicFit fit = FitConicProfile(state, start, true);
    EXPECT_EQ(fit.status, ConicFitStatus::converged);
    EXPECT_LE(fit.steps, kFewSteps);
    EXPECT_EXT_NEAR(fit.conic.conicConstant, c.conicConstant, kConicRounding);
    EXPECT_EXT_NEAR(fit.conic.vertexRadius, mirror.vertexRadius, kRadiusRounding);
    EXPECT_EXT_NEAR(fit.conic.heightOffset, OffsetOf(mirror), kOffsetRounding);
  }
}

TEST(ConicProfileFit, ConicJetMatchesTheClosedFormOfTheTestHelper) {
  for (const ConicCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.name << " K = " << double(c.conicConstant));
    MirrorShape mirror = Mirror(c);
    mirror.innerRadius = 0.0L;
    ConicProfile conic;
    conic.vertexRadius = mirror.vertexRadius;
    conic.conicConstant = mirror.conicConstant;
    for (ExtReal r : {0.0L, 1.0L, 37.5L, 100.0L}) {
      const ConicJet jet = ConicAt(conic, r);
      EXPECT_EXT_NEAR(jet.z, SurfaceHeight(mirror, r), 8.0L * kEps);
      EXPECT_EXT_NEAR(jet.slope, SurfaceSlope(mirror, r), 8.0L * kEps);
      EXPECT_EXT_NEAR(jet.curvature, SurfaceSecondDerivative(mirror, r),
                      8.0L * kEps / mirror.vertexRadius);
    }
  }
}

// An oblate ellipsoid of K = 10 and R = 300 ends at r = R / sqrt(11), 90.45 mm:
// it cannot be the surface of a mirror 100 mm in radius.
TEST(ConicProfileFit, RefusesAConicThatEndsInsideTheMirror) {
  ReductionState state = MakeGridState(0.0L, 100.0L);
  for (int i = 0; i <= state.profileLast; ++i) {
    const ExtReal r = state.profileR[i];
    state.profileZ[i] = r * r / 600.0L;
  }
  ConicProfile start;
  start.vertexRadius = 300.0L;
  start.conicConstant = 10.0L;
  const ConicFit fit = FitConicProfile(state, start, false);
  EXPECT_EQ(fit.status, ConicFitStatus::leavesConic);
  EXPECT_EQ(fit.steps, 0);
  EXPECT_FALSE(ConicReaches(start, 100.0L));
  EXPECT_TRUE(ConicReaches(start, 90.0L));
}

// A zone reading may lie just beyond the edge; the conic has to reach it too.
TEST(ConicProfileFit, TheConicMustReachTheOutermostZone) {
  ReductionState state = MakeGridState(0.0L, 90.0L);
  for (int i = 0; i <= state.profileLast; ++i) {
    const ExtReal r = state.profileR[i];
    state.profileZ[i] = r * r / 600.0L;
  }
  state.zoneCount = 1;
  state.zoneRadius.assign(1, 90.6L);
  ConicProfile start;
  start.vertexRadius = 300.0L;
  start.conicConstant = 10.0L;
  EXPECT_EQ(FitConicProfile(state, start, false).status, ConicFitStatus::leavesConic);
  state.zoneRadius[1] = 90.3L;
  EXPECT_NE(FitConicProfile(state, start, false).status, ConicFitStatus::leavesConic);
}

// Two grid points cannot fix three parameters.
TEST(ConicProfileFit, ReportsTooFewPointsForThreeParametersAsSingularOrUnconverged) {
  ReductionState state = MakeGridState(99.5L, 100.0L);
  state.profileZ[1] = 0.025L;
  ConicProfile start;
  start.vertexRadius = 2000.0L;
  const ConicFit fit = FitConicProfile(state, start, true);
  EXPECT_NE(fit.status, ConicFitStatus::converged);
}

}  // namespace

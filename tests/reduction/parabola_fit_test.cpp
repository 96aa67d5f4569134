// The best-fit parabola from the moments of known profiles: a paraboloid
// returns itself, and for a sphere the fitted parabola leaves a residual
// orthogonal to 1 and r^2 whose weighted RMS is the reported deviation.
#include "reduction/parabola_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "reduction_fixture.h"

namespace {

struct Annulus {
  ExtReal a;
  ExtReal b;
};
constexpr Annulus kAnnuli[] = {{100.0L, 0.0L}, {101.6L, 25.0L}, {300.0L, 60.0L}, {100.0L, 99.5L}};

ReductionState StateFor(Annulus annulus) {
  MirrorSetup setup;
  setup.outerRadius = annulus.a;
  setup.innerRadius = annulus.b;
  setup.zoneRadius = {1.0L, 2.0L};
  setup.capX = {0.0L, 0.0L};
  return MakeState(setup);
}

class ParabolaFit : public FloatingPointFaultFree {};

TEST_F(ParabolaFit, AParaboloidReturnsItsFocalLengthAndZeroDeviation) {
  for (const Annulus& annulus : kAnnuli) {
    for (ExtReal f : {500.0L, 1219.2L, 4000.0L}) {
      SCOPED_TRACE(testing::Message() << "a " << double(annulus.a) << ", b " << double(annulus.b)
                                      << ", F " << double(f));
      ReductionState state = StateFor(annulus);
      const ExtReal b = annulus.b;
      const auto z = [&](ExtReal r) { return (r * r - b * b) / (4.0L * f); };
      SetProfileMoments(state, z);
      FitParabola(state);
      // The normal equations of moments of size z r^3 ~ a^6/F lose a few
      // hundred roundings; the deviation is the root of a cancelled
      // difference of such sums, so its floor is the root of their rounding.
      const ExtReal relTolerance = 100.0L * kEps * std::pow(annulus.a / (annulus.a - b), 4);
      EXPECT_EXT_NEAR(state.focalLength, f, f * relTolerance);
      EXPECT_EXT_NEAR(state.curvatureRadius, 2.0L * f, 2.0L * f * relTolerance);
      EXPECT_EXT_NEAR(state.parabolaC2, 0.25L / f, 0.25L / f * relTolerance);
      const ExtReal zMax = annulus.a * annulus.a / (4.0L * f);
      EXPECT_EXT_NEAR(state.parabolaC0, -b * b / (4.0L * f), zMax * relTolerance);
      EXPECT_LE(state.rmsDeviation, zMax * std::sqrt(relTolerance));
    }
  }
}

TEST_F(ParabolaFit, ASphereLeavesAnOrthogonalResidualWhoseRmsIsTheDeviation) {
  for (const Annulus& annulus : kAnnuli) {
    SCOPED_TRACE(testing::Message() << "a " << double(annulus.a) << ", b " << double(annulus.b));
    ReductionState state = StateFor(annulus);
    const ExtReal rc = 1000.0L;
    const ExtReal b = annulus.b;
    const ExtReal zb = rc - std::sqrt(rc * rc - b * b);
    const auto z = [&](ExtReal r) { return rc - std::sqrt(rc * rc - r * r) - zb; };
    SetProfileMoments(state, z);
    FitParabola(state);
    const ExtReal c0 = state.parabolaC0;
    const ExtReal c2 = state.parabolaC2;
    const auto residual = [&](ExtReal r) { return z(r) - c0 - c2 * r * r; };
    const ExtReal a = annulus.a;
    const ExtReal area = (a * a - b * b) * 0.5L;
    // Orthogonality, relative to the same integrals of the profile itself.
    const ExtReal m1 = GaussIntegral([&](ExtReal r) { return residual(r) * r; }, b, a);
    const ExtReal m3 = GaussIntegral([&](ExtReal r) { return residual(r) * r * r * r; }, b, a);
    const ExtReal z1 = GaussIntegral([&](ExtReal r) { return z(r) * r; }, b, a);
    const ExtReal z3 = GaussIntegral([&](ExtReal r) { return z(r) * r * r * r; }, b, a);
    EXPECT_LE(std::fabs(m1), 1.0e6L * kEps * std::fabs(z1));
    EXPECT_LE(std::fabs(m3), 1.0e6L * kEps * std::fabs(z3));
    const ExtReal rms = std::sqrt(
        GaussIntegral([&](ExtReal r) { return residual(r) * residual(r) * r; }, b, a) / area);
    // The deviation comes from a difference of sums of size z^2 r, the
    // reference from the residual itself; they agree to the rounding of the
    // former, relative to the profile's height.
    const ExtReal zMax = z(a);
    EXPECT_EXT_NEAR(state.rmsDeviation * state.rmsDeviation, rms * rms,
                    1.0e4L * kEps * zMax * zMax);
    // Sphere minus paraboloid is r^4 / (8 R^3) to first order: the residual
    // of the best parabola is a fraction of that.
    EXPECT_LT(state.rmsDeviation, std::pow(a, 4) / (8.0L * rc * rc * rc));
    // The vertex radius of the best parabola lies near the sphere's, a bit
    // shorter for the steeper zones.
    EXPECT_LT(state.curvatureRadius, rc);
    EXPECT_GT(state.curvatureRadius, rc * (1.0L - (a / rc) * (a / rc)));
  }
}

}  // namespace

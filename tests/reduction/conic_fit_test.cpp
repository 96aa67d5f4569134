// The geometric conic fit from the moments of known profiles: a quartic
// profile returns its own coefficients, a paraboloid K = -1, and conics their
// K up to the r^6 term that the fit leaves out.
#include "reduction/conic_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "reduction_fixture.h"

namespace {

struct Annulus {
  ExtReal a;
  ExtReal b;
};
constexpr Annulus kAnnuli[] = {{100.0L, 0.0L}, {101.6L, 25.0L}, {300.0L, 60.0L}};

ReductionState StateFor(Annulus annulus) {
  MirrorSetup setup;
  setup.outerRadius = annulus.a;
  setup.innerRadius = annulus.b;
  setup.zoneRadius = {1.0L, 2.0L};
  setup.capX = {0.0L, 0.0L};
  return MakeState(setup);
}

// z of the conic with vertex radius R and conic constant K.
ExtReal Conic(ExtReal r, ExtReal rc, ExtReal k) {
  return r * r / (rc * (1.0L + std::sqrt(1.0L - (1.0L + k) * r * r / (rc * rc))));
}

class ConicFit : public FloatingPointFaultFree {};

// The 3 x 3 normal matrix of 1, r^2, r^4 over [b, a] is ill conditioned
// (its condition number grows like (a / (a - b))^8 times a few hundred), so
// the relative error of the coefficients carries that many roundings.
ExtReal CoefficientTolerance(Annulus annulus) {
  return 1000.0L * kEps * std::pow(annulus.a / (annulus.a - annulus.b), 8);
}

// conicB = d2 / d1^3 - 1: a relative error of d2 shows in K as that error
// times d2 / d1^3, which stays below 8 R^2 / a^2 wherever the quartic term
// a^4 d2 is at most the quadratic one a^2 d1.
ExtReal ConicBRounding(Annulus annulus, ExtReal rc) {
  return CoefficientTolerance(annulus) * 8.0L * rc * rc / (annulus.a * annulus.a);
}

TEST_F(ConicFit, AQuarticProfileReturnsItsOwnCoefficients) {
  for (const Annulus& annulus : kAnnuli) {
    for (ExtReal k : {-1.0L, -2.5L, 0.0L, 1.5L}) {
      SCOPED_TRACE(testing::Message() << "a " << double(annulus.a) << ", b " << double(annulus.b)
                                      << ", K " << double(k));
      const ExtReal rc = 1600.0L;
      const ExtReal d1 = 0.5L / rc;
      const ExtReal d2 = (1.0L + k) / (8.0L * rc * rc * rc);
      const ExtReal d0 = -(d1 * annulus.b * annulus.b + d2 * std::pow(annulus.b, 4));
      ReductionState state = StateFor(annulus);
      SetProfileMoments(state, [&](ExtReal r) { return d0 + d1 * r * r + d2 * r * r * r * r; });
      FitConic(state);
      const ExtReal tolerance = CoefficientTolerance(annulus);
      EXPECT_EXT_NEAR(state.conicR, rc, rc * tolerance);
      EXPECT_EXT_NEAR(state.conicB, k, ConicBRounding(annulus, rc));
    }
  }
}

// The conic's expansion continues with (1 + K)^2 r^6 / (16 R^5), which the fit
// leaves out; projected onto r^4 over the aperture it shifts conicB by about
// (1 + K)^2 (a / R)^2 and conicR by (a / R)^4 of itself.
TEST_F(ConicFit, ConicsReturnTheirVertexRadiusAndConicConstant) {
  struct Row {
    ExtReal rc;
    ExtReal k;
  };
  const Row rows[] = {{2000.0L, -1.0L}, {1000.0L, 0.0L}, {1000.0L, -3.0L}, {1500.0L, 0.8L}};
  for (const Annulus& annulus : kAnnuli) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << "a " << double(annulus.a) << ", b " << double(annulus.b)
                                      << ", R " << double(row.rc) << ", K " << double(row.k));
      ReductionState state = StateFor(annulus);
      const ExtReal zb = Conic(annulus.b, row.rc, row.k);
      SetProfileMoments(state, [&](ExtReal r) { return Conic(r, row.rc, row.k) - zb; });
      FitConic(state);
      const ExtReal ratio2 = (annulus.a / row.rc) * (annulus.a / row.rc);
      const ExtReal onePlusK = 1.0L + row.k;
      const ExtReal tolerance = CoefficientTolerance(annulus);
      EXPECT_EXT_NEAR(state.conicB, row.k,
                      onePlusK * onePlusK * ratio2 + ConicBRounding(annulus, row.rc));
      EXPECT_EXT_NEAR(state.conicR, row.rc,
                      row.rc * (onePlusK * onePlusK * ratio2 * ratio2 + tolerance));
    }
  }
}

TEST_F(ConicFit, ASphereOfTenthApertureShowsTheOmittedSixthPowerAsAPositiveConicB) {
  ReductionState state = StateFor({100.0L, 0.0L});
  SetProfileMoments(state, [](ExtReal r) { return Conic(r, 1000.0L, 0.0L); });
  FitConic(state);
  EXPECT_GT(state.conicB, 0.005L);
  EXPECT_LT(state.conicB, 0.01L);
}

}  // namespace

// The trials' figures to quote, taken from the method's error and the fits'
// Jacobian found once, against the same figures computed in full on each
// trial's readings (the reference evaluated with its own method error and
// both conics fitted to convergence): the shortcut must not move any figure
// by more than a small share of its interval. And the weights of the pupil
// rule, and the quadrant-reduced sine and cosine, against what they stand
// for.
#include "confidence/quoted_trial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "confidence/trial_reduction.h"
#include "numerics/phase_sincos.h"
#include "optics/pupil_quadrature.h"
#include "support/quoted_reference.h"
#include "support/simulated_sets.h"

namespace {

SimulationPlan Plan(ExtReal conicConstant, TestKind kind, ExtReal source) {
  SimulationPlan plan = SmallMirrorPlan(conicConstant, 3);
  plan.kind = kind;
  plan.sourceDistance = source;
  return plan;
}

struct Case {
  const char* name;
  ExtReal conicConstant;
  TestKind kind;
  ExtReal source;
};

// Readings moved by three times the noise of a reading at every zone: the
// far end of what a trial draws.
TEST(QuotedTrial, AgreesWithTheFiguresComputedInFull) {
  const Case cases[] = {{"paraboloid, moving Foucault", -1.0L, TestKind::foucault, 0.0L},
                        {"K -0.7, moving Foucault", -0.7L, TestKind::foucault, 0.0L},
                        {"K -1.2, fixed Foucault", -1.2L, TestKind::foucault, 1500.0L},
                        {"sphere, moving caustic", 0.0L, TestKind::caustic, 0.0L},
                        {"K -0.6, moving poor man's", -0.6L, TestKind::poorMan, 0.0L}};
  std::mt19937_64 random(5);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulationPlan plan = Plan(c.conicConstant, c.kind, c.source);
    if (c.kind == TestKind::caustic) plan.zero = ReadingZero::absolute;
    const SimulatedSets sim = SimulateSets(plan, 17);
    ReductionState reduced;
    ASSERT_TRUE(
        ReduceTrial(sim.measurement, sim.measurement.capX, sim.measurement.capY, {}, reduced));
    const std::optional<QuotedTrialReference> reference = TrialReferenceOfReduced(reduced);
    ASSERT_TRUE(reference);
    // The measured readings give the full figures themselves.
    const std::optional<QuotedFigures> nominal = QuoteInFull(reduced);
    const std::optional<QuotedTrialFigures> same = QuoteTrial(*reference, reduced, false);
    ASSERT_TRUE(same);
    EXPECT_NEAR(double(same->peakToValley * 1e6L), double(nominal->measured.pvNm), 1e-6);
    EXPECT_NEAR(double(same->conicConstant), double(nominal->conicConstant), 1e-9);
    for (int t = 0; t < 6; ++t) {
      RealArray1 capX = sim.measurement.capX;
      for (int z = 1; z <= capX.size(); ++z) capX[z] += 3.0L * plan.sigma * ExtReal(normal(random));
      ReductionState trial;
      ASSERT_TRUE(ReduceTrial(sim.measurement, capX, sim.measurement.capY, {}, trial));
      const std::optional<QuotedFigures> full = QuoteInFull(trial);
      const std::optional<QuotedTrialFigures> quick = QuoteTrial(*reference, trial, true);
      ASSERT_TRUE(full);
      ASSERT_TRUE(quick);
      EXPECT_NEAR(double(quick->peakToValley * 1e6L), double(full->measured.pvNm), 0.05);
      EXPECT_NEAR(double(quick->rms * 1e6L), double(full->measured.rmsNm), 0.02);
      EXPECT_NEAR(double(quick->strehl), double(full->measured.strehl), 2e-4);
      EXPECT_NEAR(double(quick->conicConstant), double(full->conicConstant), 2e-4);
      ASSERT_EQ(quick->deviation.size(), int(full->deviationNm.size()));
      for (int i = 0; i < quick->deviation.size(); ++i) {
        ASSERT_NEAR(double(quick->deviation[i] * 1e6L), double(full->deviationNm[std::size_t(i)]),
                    0.05)
            << "at grid point " << i;
      }
    }
  }
}

TEST(QuotedTrial, FailsOnAnotherGrid) {
  const SimulationPlan plan = Plan(-1.0L, TestKind::foucault, 0.0L);
  const SimulatedSets sim = SimulateSets(plan, 3);
  ReductionState reduced;
  ASSERT_TRUE(
      ReduceTrial(sim.measurement, sim.measurement.capX, sim.measurement.capY, {}, reduced));
  QuotedTrialReference reference = *TrialReferenceOfReduced(reduced);
  reference.methodError = RealArray0(3, 0.0L);
  EXPECT_FALSE(QuoteTrial(reference, reduced, false));
}

// Grids of 1 mm steps with a short last step, of every parity of the whole
// steps, and a grid of one step.
TEST(PupilWeights, SumToTheRuleOnAnySamples) {
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (const int points : {2, 3, 4, 5, 6, 11, 76}) {
    ReductionState grid;
    grid.profileLast = std::int16_t(points - 1);
    grid.profileR = RealArray0(points, 0.0L);
    for (int i = 0; i < points; ++i) grid.profileR[i] = 10.0L + ExtReal(i);
    grid.profileR[points - 1] -= 0.375L;
    const RealArray0 w = PupilWeights(grid);
    for (int k = 0; k < 3; ++k) {
      RealArray0 f(points, 0.0L);
      ExtReal sum = 0.0L;
      for (int i = 0; i < points; ++i) {
        f[i] = ExtReal(uniform(random));
        sum += w[i] * f[i];
      }
      EXPECT_NEAR(double(sum), double(PupilQuadrature(grid, f.view())), 1e-15) << points;
    }
  }
}

TEST(PhaseSinCos, IsTheSineAndCosineInEveryQuadrant) {
  for (ExtReal x = -40.0L; x <= 40.0L; x += 0.0137L) {
    const SinCos sc = PhaseSinCos(x);
    ASSERT_LT(std::fabs(sc.sin - std::sin(x)), 1e-17L) << double(x);
    ASSERT_LT(std::fabs(sc.cos - std::cos(x)), 1e-17L) << double(x);
  }
  // Whole quadrants exactly, and the library's beyond the reach.
  EXPECT_LT(std::fabs(PhaseSinCos(3.14159265358979323846264338327950288L).sin), 1e-18L);
  EXPECT_LT(std::fabs(PhaseSinCos(-1.57079632679489661923132169163975144L).sin + 1.0L), 1e-18L);
  EXPECT_EQ(PhaseSinCos(1.0e7L).sin, std::sin(1.0e7L));
}

}  // namespace

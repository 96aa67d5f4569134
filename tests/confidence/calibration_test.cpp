// The confidence statement tested by calibration: many simulated data sets of
// a known mirror (its exact readings from ray geometry, relative to a zero of
// their own in every set, plus normal noise of a known sigma) must give
// intervals that hold the true figures as often as their level says.
//
// The mirror: 150 mm f/5 (R = 1500 mm), conic constant -0.7, so its surface
// stands some 27 nm RMS off the best-fit parabola (Strehl ratio 0.69), read at
// 7 zones with a moving-source knife-edge in 3 relative sets of sigma
// 0.05 mm, each set shifted by up to 5 mm. Its noise floor is about 2.5 nm
// RMS. The true figures are those of the noise-free exact readings, so the
// method's own small error (the conic constant comes out -0.697) is not
// counted against the statistics.
//
// Sizes: 400 data sets give a binomial standard deviation of 8 for the count
// of 80 % intervals that hold the truth (320 expected), and the test accepts
// counts within three of them, 296 .. 344; for 95 % intervals 380 +- 13. 200
// trials per data set place the interval ends well enough that they add only
// a little to that spread, and 80 000 reductions of this 76-point grid take
// about 1.5 s on 12 threads (release build).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "confidence/monte_carlo.h"
#include "confidence/reading_scatter.h"
#include "confidence/trial_reduction.h"
#include "runtime/worker_pool.h"
#include "support/quoted_reference.h"
#include "support/simulated_sets.h"

namespace {

constexpr int kDataSets = 400;
constexpr int kTrials = 200;

SimulationPlan Plan(ExtReal conicConstant, int sets) {
  return SmallMirrorPlan(conicConstant, sets);
}

// One pool on every CPU for all the data sets, as a run has one.
WorkerPool& Pool() {
  static WorkerPool pool(WorkerPool::kUsableCpus);
  return pool;
}

TrialFigures Truth(const SimulationPlan& plan) {
  const ReductionState exact = ExactMeasurement(plan);
  ReductionState scratch;
  return *ReduceTrial(exact, exact.capX, exact.capY, {}, scratch);
}

ConfidenceSummary Summarise(const SimulatedSets& sim, std::uint64_t seed, int trials,
                            bool noiseFloor) {
  const ReadingScatter scatter = *EstimateScatter(sim.axial, std::nullopt);
  MonteCarloSettings settings;
  settings.seed = seed;
  settings.trials = trials;
  settings.noiseFloor = noiseFloor;
  return *RunMonteCarlo(sim.measurement, scatter, nullptr, settings, Pool());
}

// Within three binomial standard deviations of n p. The count is kept in the
// test's record (--gtest_output=xml), where the figures the README quotes are
// read off.
void ExpectCount(int count, int n, ExtReal p, const std::string& what) {
  ::testing::Test::RecordProperty(what, std::to_string(count) + " of " + std::to_string(n));
  const ExtReal expected = p * ExtReal(n);
  const ExtReal sd = std::sqrt(ExtReal(n) * p * (1.0L - p));
  EXPECT_LE(std::fabs(ExtReal(count) - expected), 3.0L * sd)
      << what << ": " << count << " of " << n << ", expected " << double(expected) << " +- "
      << double(3.0L * sd);
}

struct Figure {
  const char* name;
  const FigureSpread ConfidenceSummary::*spread;
  ExtReal TrialFigures::*truth;
};
constexpr Figure kFigures[] = {
    {"P-V", &ConfidenceSummary::peakToValley, &TrialFigures::peakToValley},
    {"RMS", &ConfidenceSummary::rms, &TrialFigures::rms},
    {"Strehl ratio", &ConfidenceSummary::strehl, &TrialFigures::strehl},
    {"conic constant", &ConfidenceSummary::conicConstant, &TrialFigures::conicConstant},
};

TEST(Calibration, IntervalsHoldTheTrueFiguresAsOftenAsTheirLevelSays) {
  const SimulationPlan plan = Plan(-0.7L, 3);
  const TrialFigures truth = Truth(plan);
  int inside80[4] = {};
  int inside95[4] = {};
  ExtReal conicWidth = 0.0L;
  for (int d = 0; d < kDataSets; ++d) {
    const SimulatedSets sim = SimulateSets(plan, 1000 + std::uint64_t(d));
    const ConfidenceSummary summary = Summarise(sim, 77 + std::uint64_t(d), kTrials, false);
    ASSERT_EQ(summary.failedTrials, 0);
    ASSERT_EQ(summary.axial.degreesOfFreedom, 12);
    for (int k = 0; k < 4; ++k) {
      const FigureSpread& s = summary.*kFigures[k].spread;
      const ExtReal t = truth.*kFigures[k].truth;
      if (s.low80 <= t && t <= s.high80) ++inside80[k];
      if (s.low95 <= t && t <= s.high95) ++inside95[k];
    }
    conicWidth += summary.conicConstant.high80 - summary.conicConstant.low80;
  }
  for (int k = 0; k < 4; ++k) {
    ExpectCount(inside80[k], kDataSets, 0.8L, std::string(kFigures[k].name) + " in 80 %");
    ExpectCount(inside95[k], kDataSets, 0.95L, std::string(kFigures[k].name) + " in 95 %");
  }
  // The method's own error is small beside the intervals, so the truth of
  // the method is the mirror's truth too.
  EXPECT_LT(std::fabs(truth.conicConstant - -0.7L), 0.1L * conicWidth / kDataSets);
}

TEST(Calibration, TheFiguresToQuoteHoldTheirTruthAsOftenAsTheirLevelSays) {
  // The same mirror and data sets, each trial giving its figures to quote:
  // against the least-squares paraboloid with the method's error taken out,
  // over the first to the last zone. Their truth is what the exact readings
  // quote, which the method's error no longer bends: its conic constant is
  // the mirror's own to a few thousandths.
  const SimulationPlan plan = Plan(-0.7L, 3);
  const ReductionState exact = ExactMeasurement(plan);
  ReductionState exactReduced;
  ASSERT_TRUE(ReduceTrial(exact, exact.capX, exact.capY, {}, exactReduced));
  const QuotedFigures truth = *QuoteInFull(exactReduced);
  EXPECT_NEAR(double(truth.conicConstant), -0.7, 0.002);
  struct Quoted {
    const char* name;
    const FigureSpread ConfidenceSummary::*spread;
    ExtReal truth;
  };
  const Quoted figures[] = {
      {"quoted P-V", &ConfidenceSummary::quotedPeakToValley, truth.measured.pvNm / 1.0e6L},
      {"quoted RMS", &ConfidenceSummary::quotedRms, truth.measured.rmsNm / 1.0e6L},
      {"quoted Strehl ratio", &ConfidenceSummary::quotedStrehl, truth.measured.strehl},
      {"quoted conic constant", &ConfidenceSummary::quotedConicConstant, truth.conicConstant},
  };
  int inside80[4] = {};
  int inside95[4] = {};
  for (int d = 0; d < kDataSets; ++d) {
    const SimulatedSets sim = SimulateSets(plan, 1000 + std::uint64_t(d));
    ReductionState reduced;
    ASSERT_TRUE(
        ReduceTrial(sim.measurement, sim.measurement.capX, sim.measurement.capY, {}, reduced));
    const std::optional<QuotedTrialReference> reference = TrialReferenceOfReduced(reduced);
    ASSERT_TRUE(reference);
    MonteCarloSettings settings;
    settings.seed = 77 + std::uint64_t(d);
    settings.trials = kTrials;
    settings.noiseFloor = false;
    settings.quoted = &*reference;
    const ReadingScatter scatter = *EstimateScatter(sim.axial, std::nullopt);
    const ConfidenceSummary summary =
        *RunMonteCarlo(sim.measurement, scatter, nullptr, settings, Pool());
    ASSERT_TRUE(summary.hasQuoted);
    ASSERT_EQ(summary.quotedFailedTrials, 0);
    for (int k = 0; k < 4; ++k) {
      const FigureSpread& s = summary.*figures[k].spread;
      const ExtReal t = figures[k].truth;
      if (s.low80 <= t && t <= s.high80) ++inside80[k];
      if (s.low95 <= t && t <= s.high95) ++inside95[k];
    }
  }
  for (int k = 0; k < 4; ++k) {
    ExpectCount(inside80[k], kDataSets, 0.8L, std::string(figures[k].name) + " in 80 %");
    ExpectCount(inside95[k], kDataSets, 0.95L, std::string(figures[k].name) + " in 95 %");
  }
}

TEST(Calibration, AbsoluteCausticReadingsHoldTheTruthToo) {
  // The caustic test: absolute axial readings without offsets (Z (S - 1)
  // degrees of freedom) and lateral readings drawn from their own scatter,
  // both with noise of 0.002 mm, 3 sets, which puts the noise floor near
  // 3.5 nm RMS against the mirror's 26 nm; 200 data sets, 80 % intervals: 160
  // expected, three binomial standard deviations 17. (Near the floor the P-V,
  // which noise only raises, is the first to fall short: at 0.01 mm, a floor
  // of 17 nm RMS, its intervals hold the truth in about 40 % of the sets.)
  SimulationPlan plan = Plan(-0.7L, 3);
  plan.kind = TestKind::caustic;
  plan.zero = ReadingZero::absolute;
  plan.offsetSpread = 0.0L;
  plan.sigma = 0.002L;
  const TrialFigures truth = Truth(plan);
  constexpr int kSets = 200;
  int inside[4] = {};
  for (int d = 0; d < kSets; ++d) {
    const SimulatedSets sim = SimulateSets(plan, 9000 + std::uint64_t(d));
    const ReadingScatter axial = *EstimateScatter(sim.axial, std::nullopt);
    const ReadingScatter lateral = *EstimateScatter(sim.lateral, std::nullopt);
    ASSERT_EQ(axial.pooledDegreesOfFreedom, 14);
    MonteCarloSettings settings;
    settings.seed = 40 + std::uint64_t(d);
    settings.trials = kTrials;
    settings.noiseFloor = false;
    const ConfidenceSummary summary =
        *RunMonteCarlo(sim.measurement, axial, &lateral, settings, Pool());
    ASSERT_TRUE(summary.hasLateral);
    ASSERT_EQ(summary.failedTrials, 0);
    for (int k = 0; k < 4; ++k) {
      const FigureSpread& s = summary.*kFigures[k].spread;
      const ExtReal t = truth.*kFigures[k].truth;
      if (s.low80 <= t && t <= s.high80) ++inside[k];
    }
  }
  for (int k = 0; k < 4; ++k) {
    ExpectCount(inside[k], kSets, 0.8L, std::string("caustic ") + kFigures[k].name + " in 80 %");
  }
}

TEST(Calibration, AZoneSigmaOfFewSetsErrsOnTheWideSide) {
  // With 5 sets every zone draws with its own sigma and only 4 degrees of
  // freedom each; the noise of this mirror is the same at every zone, so the
  // intervals are wider than the pooled sigma would make them, never
  // narrower: at least the 80 % they claim.
  const SimulationPlan plan = Plan(-0.7L, 5);
  const TrialFigures truth = Truth(plan);
  constexpr int kSets = 200;
  int inside = 0;
  for (int d = 0; d < kSets; ++d) {
    const SimulatedSets sim = SimulateSets(plan, 5000 + std::uint64_t(d));
    const ConfidenceSummary summary = Summarise(sim, 9 + std::uint64_t(d), kTrials, false);
    ASSERT_TRUE(summary.axial.perZone);
    const FigureSpread& s = summary.conicConstant;
    if (s.low80 <= truth.conicConstant && truth.conicConstant <= s.high80) ++inside;
  }
  RecordProperty("conic constant in 80 %", std::to_string(inside) + " of " + std::to_string(kSets));
  EXPECT_GE(ExtReal(inside), 0.8L * kSets - 3.0L * std::sqrt(kSets * 0.8L * 0.2L)) << inside;
}

TEST(Calibration, StudentTWidensTheIntervalsByTheRatioOfTheQuantiles) {
  // Two sets of 7 relative readings leave 6 degrees of freedom. The same data
  // drawn as if sigma were known (normal deviates) must give intervals of the
  // conic constant, which is nearly linear in the readings, narrower by the
  // ratio of the normal to the t(6) quantiles: 1.2816 / 1.4398 at 80 %,
  // 1.9600 / 2.4469 at 95 %. 4000 trials place those widths within 2 %.
  const SimulationPlan plan = Plan(-0.7L, 2);
  const SimulatedSets sim = SimulateSets(plan, 31);
  const ReadingScatter estimated = *EstimateScatter(sim.axial, std::nullopt);
  ASSERT_EQ(estimated.pooledDegreesOfFreedom, 6);
  ReadingScatter known = estimated;
  known.pooledDegreesOfFreedom = kKnownSigma;
  known.zoneDegreesOfFreedom = kKnownSigma;
  MonteCarloSettings settings;
  settings.trials = 4000;
  settings.noiseFloor = false;
  const FigureSpread t =
      RunMonteCarlo(sim.measurement, estimated, nullptr, settings, Pool())->conicConstant;
  const FigureSpread n =
      RunMonteCarlo(sim.measurement, known, nullptr, settings, Pool())->conicConstant;
  const ExtReal ratio80 = (t.high80 - t.low80) / (n.high80 - n.low80);
  const ExtReal ratio95 = (t.high95 - t.low95) / (n.high95 - n.low95);
  EXPECT_NEAR(double(ratio80), 1.4398 / 1.2816, 0.04);
  EXPECT_NEAR(double(ratio95), 2.4469 / 1.9600, 0.05);
}

TEST(Calibration, FewSetsGiveWiderIntervalsThanMany) {
  // Over a few data sets each, 2 sets against 8: the standard error alone
  // shrinks by 2, the t(6) against t(48) quantiles add to it.
  ExtReal width[2] = {};
  const int sets[2] = {2, 8};
  for (int k = 0; k < 2; ++k) {
    const SimulationPlan plan = Plan(-0.7L, sets[k]);
    for (int d = 0; d < 10; ++d) {
      const ConfidenceSummary summary =
          Summarise(SimulateSets(plan, 300 + std::uint64_t(d)), 5, kTrials, false);
      width[k] += summary.rms.high80 - summary.rms.low80;
    }
  }
  EXPECT_GT(width[0], 2.0L * width[1]) << double(width[0]) << " against " << double(width[1]);
}

TEST(Calibration, APerfectMirrorIsWithinTheNoiseFloorAsOftenAsItsLevelSays) {
  // A perfect paraboloid read with noise stands out of the noise floor only
  // by chance: in about 5 % of the data sets (100 of them: 5 +- 6.5). The
  // mirror of the other tests, 10 times its noise floor, always stands out.
  const SimulationPlan perfect = Plan(-1.0L, 3);
  constexpr int kSets = 100;
  int standsOut = 0;
  for (int d = 0; d < kSets; ++d) {
    const ConfidenceSummary summary =
        Summarise(SimulateSets(perfect, 7000 + std::uint64_t(d)), 3, kTrials, true);
    ASSERT_TRUE(summary.hasNoiseFloor);
    if (!WithinNoiseFloor(summary)) ++standsOut;
  }
  ExpectCount(standsOut, kSets, kNoiseLevel, "perfect mirrors standing out of the noise");

  const ConfidenceSummary figured = Summarise(SimulateSets(Plan(-0.7L, 3), 11), 3, kTrials, true);
  EXPECT_FALSE(WithinNoiseFloor(figured));
  EXPECT_EQ(figured.noiseReachesRms, 0.0L);
  EXPECT_GT(figured.rms.measured, 5.0L * figured.noiseFloorRms);
}

}  // namespace

// The Monte Carlo as a computation: the same results for any number of
// threads, failed trials counted and left out, the band on the grid, and the
// readings of one set with a stated repeatability.
#include "confidence/monte_carlo.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "confidence/deviates.h"
#include "confidence/reading_scatter.h"
#include "confidence/trial_reduction.h"
#include "images/mtf.h"
#include "images/radial_wavefront.h"
#include "model/optical_units.h"
#include "runtime/fp_traps.h"
#include "runtime/worker_pool.h"
#include "support/quoted_reference.h"
#include "support/simulated_sets.h"

namespace {

// Seven zone radii, in ascending order and strictly between the plan's inner radius of 20 and
// outer radius of 101.6, so no reading falls on an edge of the mirror.
const std::vector<ExtReal> kZones = {15.0L, 30.0L, 45.0L, 60.0L, 72.0L, 84.0L, 95.0L};

// Every simulation here starts from this one mirror and noise level, and only the test kind,
// source distance and number of sets vary. A source distance of 0 goes with the moving source. The
// offset spread of 2 is some 67 times the sigma of 0.03, so a scatter estimate that kept the set
// offsets would be swamped by them. The relative zero is what has them removed.
SimulationPlan Plan(TestKind kind, ExtReal sourceDistance, int sets) {
  SimulationPlan plan;
  plan.mirror.outerRadius = 101.6L;
  plan.mirror.innerRadius = 20.0L;
  plan.mirror.vertexRadius = 2438.4L;
  plan.mirror.conicConstant = -0.8L;
  plan.kind = kind;
  plan.sourceDistance = sourceDistance;
  plan.zoneRadii = kZones;
  plan.sets = sets;
  plan.sigma = 0.03L;
  plan.zero = ReadingZero::relative;
  plan.offsetSpread = 2.0L;
  return plan;
}

// Exact equality is intended: a sum gathered in another order by other threads could differ in its
// last bits, and a tolerance would hide that. A NaN on both sides also fails, since NaN is unequal
// to itself.
void ExpectSameSpread(const FigureSpread& a, const FigureSpread& b, const char* what) {
  EXPECT_EQ(a.measured, b.measured) << what;
  EXPECT_EQ(a.median, b.median) << what;
  EXPECT_EQ(a.low80, b.low80) << what;
  EXPECT_EQ(a.high80, b.high80) << what;
  EXPECT_EQ(a.low95, b.low95) << what;
  EXPECT_EQ(a.high95, b.high95) << what;
}

void ExpectSameSummary(const ConfidenceSummary& a, const ConfidenceSummary& b) {
  ExpectSameSpread(a.focalLength, b.focalLength, "focal length");
  ExpectSameSpread(a.vertexRadius, b.vertexRadius, "vertex radius");
  ExpectSameSpread(a.conicConstant, b.conicConstant, "conic constant");
  ExpectSameSpread(a.peakToValley, b.peakToValley, "P-V");
  ExpectSameSpread(a.rms, b.rms, "RMS");
  ExpectSameSpread(a.strehl, b.strehl, "Strehl ratio");
  ExpectSameSpread(a.contrastLoss02, b.contrastLoss02, "contrast loss at s = 0.2");
  ExpectSameSpread(a.contrastLoss05, b.contrastLoss05, "contrast loss at s = 0.5");
  EXPECT_EQ(a.strehlAtLeast08, b.strehlAtLeast08);
  EXPECT_EQ(a.noiseFloorPeakToValley, b.noiseFloorPeakToValley);
  EXPECT_EQ(a.noiseFloorRms, b.noiseFloorRms);
  EXPECT_EQ(a.noiseReachesRms, b.noiseReachesRms);
  EXPECT_EQ(a.failedTrials, b.failedTrials);
  EXPECT_EQ(a.bandRadius, b.bandRadius);
  EXPECT_EQ(a.bandLow, b.bandLow);
  EXPECT_EQ(a.bandHigh, b.bandHigh);
}

struct Case {
  const char* name;
  TestKind kind;
  ExtReal sourceDistance;
};
// One row for each test kind. The caustic row is the one that brings lateral readings into the
// run, and its nonzero distance also covers the fixed source.
constexpr Case kCases[] = {{"moving Foucault", TestKind::foucault, 0.0L},
                           {"fixed caustic", TestKind::caustic, 2438.4L},
                           {"moving poor man's", TestKind::poorMan, 0.0L}};

TEST(MonteCarloThreads, GiveTheSameResultsForAnyCount) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const SimulatedSets sim = SimulateSets(Plan(c.kind, c.sourceDistance, 3), 5);
    const ReadingScatter axial = *EstimateScatter(sim.axial, std::nullopt);
    // The optional stays empty for the other kinds, and the calls below turn that into a null
    // pointer. It must outlive those calls, because they are handed its address.
    const std::optional<ReadingScatter> lateral =
        c.kind == TestKind::caustic ? EstimateScatter(sim.lateral, std::nullopt) : std::nullopt;
    MonteCarloSettings settings;
    settings.trials = 150;
    settings.seed = 99;
    WorkerPool single(1);
    const ConfidenceSummary one =
        *RunMonteCarlo(sim.measurement, axial, lateral ? &*lateral : nullptr, settings, single);
    EXPECT_EQ(one.threads, 1);
    EXPECT_EQ(one.hasLateral, c.kind == TestKind::caustic);
    // 150 trials split evenly over 2 and 3 threads but not over 16 (150 / 16 = 9.375), so an
    // uneven division of the work is covered too.
    for (const int threads : {2, 3, 16}) {
      WorkerPool pool(threads);
      const ConfidenceSummary many =
          *RunMonteCarlo(sim.measurement, axial, lateral ? &*lateral : nullptr, settings, pool);
      EXPECT_EQ(many.threads, threads);
      SCOPED_TRACE(threads);
      ExpectSameSummary(one, many);
    }
    // Changed only after the loop, so that the runs compared above share seed 99. Without this
    // check, a run that ignored its seed would still pass the comparison between thread counts.
    settings.seed = 100;
    const ConfidenceSummary other =
        *RunMonteCarlo(sim.measurement, axial, lateral ? &*lateral : nullptr, settings, single);
    EXPECT_NE(one.rms.median, other.rms.median) << "another seed draws other trials";
  }
}

void ExpectSameQuoted(const ConfidenceSummary& a, const ConfidenceSummary& b) {
  EXPECT_EQ(a.hasQuoted, b.hasQuoted);
  EXPECT_EQ(a.quotedFailedTrials, b.quotedFailedTrials);
  ExpectSameSpread(a.quotedPeakToValley, b.quotedPeakToValley, "quoted P-V");
  ExpectSameSpread(a.quotedRms, b.quotedRms, "quoted RMS");
  ExpectSameSpread(a.quotedStrehl, b.quotedStrehl, "quoted Strehl ratio");
  ExpectSameSpread(a.quotedConicConstant, b.quotedConicConstant, "quoted conic constant");
  EXPECT_EQ(a.quotedBandLow, b.quotedBandLow);
  EXPECT_EQ(a.quotedBandHigh, b.quotedBandHigh);
}

TEST(MonteCarloTrialsThreads, FiguresToQuoteGivenLateAreThoseGivenAtOnce) {
  // The trials run in the background from the start; the reference of the
  // figures to quote comes later. Trials that ended before it keep their
  // profile and are quoted at the end: the summary must not tell which.
  const SimulatedSets sim = SimulateSets(Plan(TestKind::foucault, 0.0L, 3), 5);
  const ReadingScatter axial = *EstimateScatter(sim.axial, std::nullopt);
  ReductionState reduced;
  ASSERT_TRUE(
      ReduceTrial(sim.measurement, sim.measurement.capX, sim.measurement.capY, {}, reduced));
  std::optional<QuotedTrialReference> reference;
  {
    // Formed with the traps masked, as a run forms it: its flags stay inside.
    const MaskedFloatingPointTraps masked;
    reference = TrialReferenceOfReduced(reduced);
  }
  ASSERT_TRUE(reference);
  MonteCarloSettings settings;
  settings.trials = 150;
  settings.quoted = &*reference;
  WorkerPool pool(4);
  const ConfidenceSummary atOnce = *RunMonteCarlo(sim.measurement, axial, nullptr, settings, pool);
  ASSERT_TRUE(atOnce.hasQuoted);
  ASSERT_FALSE(atOnce.quotedBandLow.empty());

  settings.quoted = nullptr;
  settings.quotedToCome = true;
  for (const int waitMs : {0, 300}) {
    SCOPED_TRACE(waitMs);
    // The caller's record may change once the trials have begun.
    ReductionState measurement = sim.measurement;
    MonteCarloTrials trials(measurement, axial, nullptr, settings, pool);
    measurement.capX[1] += 1.0L;
    // After the wait, as a rule every trial has ended before the reference.
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    trials.SetQuoted(&*reference);
    const ConfidenceSummary late = *trials.Finish();
    ExpectSameSummary(atOnce, late);
    ExpectSameQuoted(atOnce, late);
  }
  // A reference that never comes is none: the rest of the summary stands.
  MonteCarloTrials without(sim.measurement, axial, nullptr, settings, pool);
  const ConfidenceSummary none = *without.Finish();
  ExpectSameSummary(atOnce, none);
  EXPECT_FALSE(none.hasQuoted);
  // Trials given up unfinished leave nothing running behind.
  { MonteCarloTrials abandoned(sim.measurement, axial, nullptr, settings, pool); }
  EXPECT_EQ(RunMonteCarlo(sim.measurement, axial, nullptr, settings, pool)->failedTrials,
            atOnce.failedTrials);
}

TEST(MonteCarlo, BandHoldsTheTenAndNinetyPercentErrorOnEveryGridPoint) {
  const SimulatedSets sim = SimulateSets(Plan(TestKind::foucault, 0.0L, 4), 8);
  const ReadingScatter axial = *EstimateScatter(sim.axial, std::nullopt);
  MonteCarloSettings settings;
  settings.trials = 300;
  WorkerPool pool(WorkerPool::kUsableCpus);
  const ConfidenceSummary s = *RunMonteCarlo(sim.measurement, axial, nullptr, settings, pool);
  // Grid 20, 21, ..., 101 and 101.6.
  ASSERT_EQ(s.bandRadius.size(), 83u);
  // 20 to 101 in steps of 1 gives 82 points, and the outer radius adds the last after a shorter
  // step of 0.6. The ASSERT above stops the test before an empty or short vector is indexed here.
  EXPECT_EQ(s.bandRadius.front(), 20.0L);
  EXPECT_EQ(s.bandRadius[1], 21.0L);
  EXPECT_EQ(s.bandRadius.back(), 101.6L);
  ExtReal widest = 0.0L;
  for (std::size_t i = 0; i < s.bandRadius.size(); ++i) {
    EXPECT_LE(s.bandLow[i], s.bandHigh[i]) << "at " << double(s.bandRadius[i]);
    widest = std::max(widest, s.bandHigh[i] - s.bandLow[i]);
  }
  // At the inner radius every profile starts at height 0, so the error there
  // is minus the parabola's height; the band is widest well inside, never
  // wider than the P-V interval allows.
  EXPECT_GT(widest, 0.0L);
  EXPECT_LT(widest, s.peakToValley.high95);
}

// Each trial's contrast loss is the MTF's of its own surface error against its
// own parabola: the measured value is the reduction's, the intervals nest and
// hold it, and the loss grows with the frequency for this mostly low-order
// error (a conic of -0.8 against the parabola).
TEST(MonteCarlo, ContrastLossSpreadsAroundTheMeasuredMirrors) {
  const SimulatedSets sim = SimulateSets(Plan(TestKind::foucault, 0.0L, 4), 8);
  const ReadingScatter axial = *EstimateScatter(sim.axial, std::nullopt);
  MonteCarloSettings settings;
  settings.trials = 300;
  settings.noiseFloor = false;
  WorkerPool pool(WorkerPool::kUsableCpus);
  const ConfidenceSummary s = *RunMonteCarlo(sim.measurement, axial, nullptr, settings, pool);
  ReductionState reduced;
  const TrialFigures measured = *ReduceTrial(sim.measurement, sim.measurement.capX,
                                             sim.measurement.capY, {.contrastLoss = true}, reduced);
  const RadialWavefront w =
      WavefrontOfGrid(reduced.profileR, reduced.surfaceError, reduced.profileLast, kWavelengthMm);
  EXPECT_EQ(measured.contrastLoss02, ContrastLoss(w, 0.2L));
  EXPECT_EQ(measured.contrastLoss05, ContrastLoss(w, 0.5L));
  for (const FigureSpread* f : {&s.contrastLoss02, &s.contrastLoss05}) {
    EXPECT_GT(f->measured, 0.0L);
    EXPECT_LE(f->low95, f->low80);
    EXPECT_LT(f->low80, f->median);
    EXPECT_LT(f->median, f->high80);
    EXPECT_LE(f->high80, f->high95);
    EXPECT_LE(f->low95, f->measured);
    EXPECT_LE(f->measured, f->high95);
  }
  EXPECT_EQ(s.contrastLoss02.measured, measured.contrastLoss02);
  EXPECT_LT(s.contrastLoss02.median, s.contrastLoss05.median);
}

// An absolute scatter whose first zone has a standard error so large that a
// reading beyond sqrt(LDBL_MAX) overflows when the fixed-source slope squares
// it: those trials fail, the others reduce.
TEST(MonteCarlo, CountsFailedTrialsAndLeavesThemOut) {
  const SimulatedSets sim = SimulateSets(Plan(TestKind::foucault, 2438.4L, 3), 2);
  // The estimate is made from relative sets and altered afterwards, so its degrees of freedom
  // still come from the sets: (7 - 1)(3 - 1) = 12 for seven zones and three sets.
  ReadingScatter axial = *EstimateScatter(sim.axial, std::nullopt);
  const ExtReal root = std::sqrt(std::numeric_limits<ExtReal>::max());
  axial.zero = ReadingZero::absolute;
  axial.standardError[0] = root / 2.0L;
  MonteCarloSettings settings;
  settings.trials = 200;
  settings.noiseFloor = false;
  WorkerPool pool(WorkerPool::kUsableCpus);
  const ConfidenceSummary s = *RunMonteCarlo(sim.measurement, axial, nullptr, settings, pool);
  int large = 0;
  for (int t = 0; t < settings.trials; ++t) {
    // Rebuilds the first zone's error of trial t from its keys, which works because a deviate
    // depends on its key and index alone. The keys must match those of the Monte Carlo: series 1
    // for the normal deviate, series 0 for the scale, trials counted from 0.
    const ExtReal d =
        axial.standardError[0] *
        (NormalDeviate({settings.seed, std::uint64_t(t), 1, DeviateStream::axialNormal}, 0) *
         StudentScale({settings.seed, std::uint64_t(t), 0, DeviateStream::axialChiSquare},
                      axial.zoneDegreesOfFreedom));
    // The standard error is root / 2, so an error passes root at a Student deviate of 2 but is
    // counted here only beyond 4. Errors between the two can also fail their trials, hence the
    // lower bound below instead of an equality.
    if (std::fabs(d) > 2.0L * root) ++large;
  }
  EXPECT_GE(s.failedTrials, large);
  EXPECT_GT(s.failedTrials, 0);
  EXPECT_LT(s.failedTrials, settings.trials);
  EXPECT_TRUE(TooManyFailedTrials(s));
  EXPECT_TRUE(std::isfinite(s.rms.high95));
  // The exception flags are sticky and belong to the calling thread, so this sees what the run
  // left behind there. The recomputation above stays far below the largest number and raises none
  // of these flags.
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0)
      << "the trials' faults stay inside them";
}

TEST(MonteCarloThreads, DeviatesThatOverflowFailTheirTrialsWithTheTrapsOn) {
  // The program runs with the traps on; a standard error near the largest
  // number makes the deviates themselves overflow, in every thread.
  const SimulatedSets sim = SimulateSets(Plan(TestKind::foucault, 0.0L, 3), 2);
  ReadingScatter axial = *EstimateScatter(sim.axial, std::nullopt);
  // With half the largest number as standard error, a deviate beyond 2 in magnitude already
  // overflows in the product, before any reduction starts.
  for (ExtReal& se : axial.standardError) se = std::numeric_limits<ExtReal>::max() / 2.0L;
  MonteCarloSettings settings;
  settings.trials = 50;
  WorkerPool pool(3);
  // Turned on only after the simulation and the estimate, so that the run alone is exposed to
  // them. An untrapped fault would end the whole test program with SIGFPE.
  EnableFloatingPointTraps();
  const ConfidenceSummary s = *RunMonteCarlo(sim.measurement, axial, nullptr, settings, pool);
  // The trap mask outlives the test body, so it is cleared before the assertions and the tests
  // that follow.
  fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(s.failedTrials, settings.trials);
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
}

TEST(MonteCarlo, MeasuredReadingsThatDoNotReduceGiveNoStatement) {
  SimulatedSets sim = SimulateSets(Plan(TestKind::foucault, 0.0L, 3), 2);
  const ReadingScatter axial = *EstimateScatter(sim.axial, std::nullopt);
  // The array counts from 1, so this is the zone at 45. The scatter was estimated beforehand and
  // stays finite, which leaves the measured readings as the sole cause of the empty result.
  sim.measurement.capX[3] = std::numeric_limits<ExtReal>::quiet_NaN();
  MonteCarloSettings settings;
  settings.trials = 10;
  WorkerPool pool(2);
  EXPECT_FALSE(RunMonteCarlo(sim.measurement, axial, nullptr, settings, pool));
}

TEST(MonteCarlo, OneSetWithARepeatabilityDrawsNormalDeviates) {
  const SimulatedSets sim = SimulateSets(Plan(TestKind::foucault, 0.0L, 1), 4);
  // A single set leaves no residuals to estimate from, so the estimate is empty until a
  // repeatability is stated.
  EXPECT_FALSE(EstimateScatter(sim.axial, std::nullopt));
  const ReadingScatter axial = *EstimateScatter(sim.axial, 0.03L);
  MonteCarloSettings settings;
  settings.trials = 200;
  WorkerPool pool(WorkerPool::kUsableCpus);
  const ConfidenceSummary s = *RunMonteCarlo(sim.measurement, axial, nullptr, settings, pool);
  EXPECT_TRUE(s.axial.fromRepeatability);
  EXPECT_EQ(s.axial.degreesOfFreedom, kKnownSigma);
  EXPECT_EQ(s.axial.sigma, 0.03L);
  EXPECT_EQ(s.failedTrials, 0);
  EXPECT_LE(s.conicConstant.low95, s.conicConstant.low80);
  EXPECT_LT(s.conicConstant.low80, s.conicConstant.median);
  EXPECT_LT(s.conicConstant.median, s.conicConstant.high80);
  EXPECT_LE(s.conicConstant.high80, s.conicConstant.high95);
}

TEST(ReduceTrial, AFaultFailsTheTrialAndLeavesTheTrapsAsTheyWere) {
  const ReductionState exact = ExactMeasurement(Plan(TestKind::foucault, 0.0L, 1));
  RealArray1 capX = exact.capX;
  capX[2] = std::numeric_limits<ExtReal>::infinity();
  ReductionState scratch;
  EnableFloatingPointTraps();
  const int traps = fegetexcept();
  EXPECT_FALSE(ReduceTrial(exact, capX, exact.capY, {}, scratch));
  EXPECT_EQ(fegetexcept(), traps);
  fedisableexcept(FE_ALL_EXCEPT);
  // The same scratch record serves the next trial as a fresh one would.
  ReductionState fresh;
  const TrialFigures reused =
      *ReduceTrial(exact, exact.capX, exact.capY, {.keepSurfaceError = true}, scratch);
  const TrialFigures clean =
      *ReduceTrial(exact, exact.capX, exact.capY, {.keepSurfaceError = true}, fresh);
  EXPECT_EQ(reused.rms, clean.rms);
  EXPECT_EQ(reused.conicConstant, clean.conicConstant);
  EXPECT_EQ(reused.strehl, clean.strehl);
  EXPECT_EQ(reused.surfaceError.size(), clean.surfaceError.size());
}

// The arrays a trial's reduction leaves in its record, element for element.
void ExpectSameArray(ConstRealView0 a, ConstRealView0 b, const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (int i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << what << " [" << i << "]";
}

void ExpectSameArray(ConstRealView1 a, ConstRealView1 b, const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (int i = 1; i <= a.size(); ++i) EXPECT_EQ(a[i], b[i]) << what << " [" << i << "]";
}

void ExpectSameRecord(const ReductionState& a, const ReductionState& b) {
  ExpectSameArray(a.knotsX, b.knotsX, "knotsX");
  ExpectSameArray(a.coefX, b.coefX, "coefX");
  ExpectSameArray(a.knotsY, b.knotsY, "knotsY");
  ExpectSameArray(a.coefY, b.coefY, "coefY");
  ExpectSameArray(a.fitMatrix, b.fitMatrix, "fitMatrix");
  ExpectSameArray(a.profileR, b.profileR, "profileR");
  ExpectSameArray(a.profileZ, b.profileZ, "profileZ");
  ExpectSameArray(a.surfaceError, b.surfaceError, "surfaceError");
  ExpectSameArray(a.pupilCos, b.pupilCos, "pupilCos");
  ExpectSameArray(a.pupilSin, b.pupilSin, "pupilSin");
  EXPECT_EQ(a.errorMax, b.errorMax);
  EXPECT_EQ(a.errorMin, b.errorMin);
  EXPECT_TRUE(a.strehlRatio == b.strehlRatio ||
              (std::isnan(a.strehlRatio) && std::isnan(b.strehlRatio)));
}

// A work record keeps its arrays' storage from one trial to the next: one
// that held a larger mirror's caustic trial (a longer grid, a lateral fit)
// then serves a smaller knife-edge mirror, with no hole, as a fresh record
// would, and a floor trial after a full one leaves its pupil samples at 0.
TEST(ReduceTrial, AWorkRecordOfAnotherMirrorServesAsAFreshOne) {
  const ReductionState caustic = ExactMeasurement(Plan(TestKind::caustic, 0.0L, 1));
  static const std::vector<ExtReal> kSmallZones = {10.0L, 20.0L, 30.0L, 40.0L, 50.0L};
  SimulationPlan smallPlan = Plan(TestKind::foucault, 0.0L, 1);
  smallPlan.mirror.outerRadius = 55.0L;
  smallPlan.mirror.innerRadius = 0.0L;
  smallPlan.zoneRadii = kSmallZones;
  const ReductionState knifeEdge = ExactMeasurement(smallPlan);
  ReductionState scratch;
  ASSERT_TRUE(ReduceTrial(caustic, caustic.capX, caustic.capY, {}, scratch));
  const int causticLast = scratch.profileLast;

  for (const bool noStrehl : {false, true}) {
    const TrialRequest request{.keepSurfaceError = true, .noStrehl = noStrehl};
    ReductionState fresh;
    const std::optional<TrialFigures> reused =
        ReduceTrial(knifeEdge, knifeEdge.capX, knifeEdge.capY, request, scratch);
    const std::optional<TrialFigures> clean =
        ReduceTrial(knifeEdge, knifeEdge.capX, knifeEdge.capY, request, fresh);
    ASSERT_TRUE(reused && clean);
    EXPECT_LT(scratch.profileLast, causticLast);
    EXPECT_EQ(reused->rms, clean->rms);
    EXPECT_EQ(reused->peakToValley, clean->peakToValley);
    EXPECT_EQ(reused->conicConstant, clean->conicConstant);
    EXPECT_EQ(reused->parabolaC2, clean->parabolaC2);
    if (!noStrehl) {
      EXPECT_EQ(reused->strehl, clean->strehl);
    }
    ExpectSameArray(reused->surfaceError, clean->surfaceError, "figures' surfaceError");
    ExpectSameRecord(scratch, fresh);
    if (noStrehl) {
      for (int i = 0; i <= scratch.profileLast; ++i) {
        EXPECT_EQ(scratch.pupilCos[i], 0.0L);
        EXPECT_EQ(scratch.pupilSin[i], 0.0L);
      }
    }
  }
}

}  // namespace

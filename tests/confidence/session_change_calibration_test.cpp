// The intervals of a change between two sessions tested by calibration: many
// pairs of simulated data sets of two known mirrors (exact readings from ray
// geometry, 3 relative sets of sigma 0.05 mm each) must give 80 % intervals of
// the mean change at each zone that hold the true change in about 80 % of the
// cases.
//
// The mirrors: 150 mm f/5 (R = 1500 mm), K = -0.7 in the first session and
// -0.9 in the second (a change of about 20 nm at the zones), 7 zones with a
// moving-source knife-edge. The true change is that of the noise-free exact
// readings, each reduced, so the method's own error is not counted against the
// statistics. 200 pairs of data sets and 200 paired trials each: 1400 zone
// cases, 1120 expected inside the 80 % interval. The zones of one data set
// move together, so the count scatters more than a binomial one; the test
// accepts 75 .. 85 % for 80 % and 92 .. 98 % for 95 %. (Measured: 1117 of
// 1400 in the 80 % intervals, 1330 of 1400 in the 95 % ones.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "confidence/reading_scatter.h"
#include "confidence/session_trials.h"
#include "confidence/trial_reduction.h"
#include "optics/session_change.h"
#include "runtime/worker_pool.h"
#include "support/simulated_sets.h"

namespace {

constexpr std::span<const ExtReal> kZones = kSmallMirrorZones;
constexpr int kDataSets = 200;
constexpr int kTrials = 200;

SimulationPlan Plan(ExtReal conicConstant) { return SmallMirrorPlan(conicConstant, 3); }

WorkerPool& Pool() {
  static WorkerPool pool(WorkerPool::kUsableCpus);
  return pool;
}

std::vector<std::pair<ExtReal, ExtReal>> Stretches() {
  std::vector<std::pair<ExtReal, ExtReal>> s;
  for (std::size_t i = 0; i < kZones.size(); ++i) {
    const ExtReal from = i == 0 ? 0.0L : 0.5L * (kZones[i - 1] + kZones[i]);
    const ExtReal to = i + 1 == kZones.size() ? 75.0L : 0.5L * (kZones[i] + kZones[i + 1]);
    s.emplace_back(from, to);
  }
  return s;
}

ProfileCurve Reduced(const ReductionState& measurement) {
  ReductionState scratch;
  EXPECT_TRUE(ReduceTrial(measurement, measurement.capX, measurement.capY, {}, scratch));
  return ProfileOf(scratch);
}

TEST(SessionChangeCalibration, ZoneIntervalsHoldTheTrueChangeAsOftenAsTheirLevelSays) {
  const SimulationPlan a = Plan(-0.7L), b = Plan(-0.9L);
  const ProfileChange truth =
      ChangeBetween(OnCommonGrid(Reduced(ExactMeasurement(a)), Reduced(ExactMeasurement(b))));
  const std::vector<std::pair<ExtReal, ExtReal>> stretches = Stretches();
  int inside80 = 0, inside95 = 0, cases = 0, changed = 0;
  for (int d = 0; d < kDataSets; ++d) {
    const SimulatedSets simA = SimulateSets(a, 2000 + std::uint64_t(d));
    const SimulatedSets simB = SimulateSets(b, 7000 + std::uint64_t(d));
    const std::vector<SessionTrial> trialsA =
        RunSessionTrials(simA.measurement, *EstimateScatter(simA.axial, std::nullopt),
                         11 + 2 * std::uint64_t(d), kTrials, Pool());
    const std::vector<SessionTrial> trialsB =
        RunSessionTrials(simB.measurement, *EstimateScatter(simB.axial, std::nullopt),
                         12 + 2 * std::uint64_t(d), kTrials, Pool());
    const PairedChange paired = PairedChangeIntervals(trialsA, trialsB, stretches);
    ASSERT_EQ(paired.pairs, kTrials);
    for (std::size_t z = 0; z < stretches.size(); ++z) {
      const ExtReal t = MeanChangeOver(truth, stretches[z].first, stretches[z].second);
      const ChangeInterval& i = paired.zones[z];
      ++cases;
      if (i.low80 <= t && t <= i.high80) ++inside80;
      if (i.low95 <= t && t <= i.high95) ++inside95;
      if (i.Excludes0()) ++changed;
    }
  }
  ::testing::Test::RecordProperty("zone change in 80 %",
                                  std::to_string(inside80) + " of " + std::to_string(cases));
  ::testing::Test::RecordProperty("zone change in 95 %",
                                  std::to_string(inside95) + " of " + std::to_string(cases));
  std::printf("zone change in 80 %%: %d of %d; in 95 %%: %d of %d; changed: %d\n", inside80, cases,
              inside95, cases, changed);
  EXPECT_GE(inside80, int(0.75 * cases));
  EXPECT_LE(inside80, int(0.85 * cases));
  EXPECT_GE(inside95, int(0.92 * cases));
  EXPECT_LE(inside95, int(0.98 * cases));
}

}  // namespace

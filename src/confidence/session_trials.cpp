/*
 * Runs a session's Monte Carlo trials in parallel and turns their results into quantile intervals,
 * either for one session alone or for the change between two. Each trial perturbs the axial
 * readings, reduces them and keeps its figures and profile in the slot of its own index. That
 * index is also what pairs two sessions later, so failed trials stay in place marked not ok
 * instead of being removed.
 */
#include "confidence/session_trials.h"

#include <algorithm>
#include <cfenv>

#include "confidence/quantile.h"
#include "confidence/trial_deviates.h"
#include "runtime/fp_traps.h"

namespace {

constexpr int kTrialsPerTask = 8;
constexpr int kLeastPairs = 10;

// Every early return leaves `out` as it was built, with ok false, which is how a failed trial is
// reported.
void OneTrial(const ReductionState& measurement, const ReadingScatter& axial, std::uint64_t seed,
              int index, ReductionState& scratch, SessionTrial& out) {
  const MaskedFloatingPointTraps masked;
  // The exception flags are sticky: without clearing them, a fault left by earlier work on this
  // thread would fail this trial at the test below.
  std::feclearexcept(FE_ALL_EXCEPT);
  RealArray1 d;
  DrawDeviates(axial, seed, std::uint64_t(index), DeviateStream::axialNormal,
               DeviateStream::axialChiSquare, d);
  RealArray1 capX;
  AddDeviates(measurement.capX, d, capX);
  if (std::fetestexcept(kFloatingPointFaults) != 0) return;
  const std::optional<TrialFigures> figures =
      ReduceTrial(measurement, capX, measurement.capY, {}, scratch);
  if (!figures) return;
  out.ok = true;
  out.figures = *figures;
  // Taken now because the next trial of the task overwrites scratch.
  out.profile = ProfileOf(scratch);
}

// Takes its values by copy, so sorting them for the quantiles leaves the caller's trial order
// alone.
ChangeInterval IntervalOf(std::vector<ExtReal> values) {
  std::sort(values.begin(), values.end());
  return {SortedQuantile(values, 0.025L), SortedQuantile(values, 0.10L),
          SortedQuantile(values, 0.90L), SortedQuantile(values, 0.975L)};
}

}  // namespace

std::vector<SessionTrial> RunSessionTrials(const ReductionState& measurement,
                                           const ReadingScatter& axial, std::uint64_t seed,
                                           int trials, WorkerPool& pool) {
  std::vector<SessionTrial> out(std::size_t(std::max(trials, 0)));
  // Rounds up so that the last, shorter task is counted: 20 trials make 27 / 8 = 3 tasks, covering
  // 0-7, 8-15 and 16-19.
  const int tasks = (trials + kTrialsPerTask - 1) / kTrialsPerTask;
  pool.ParallelFor(tasks, [&](int task) {
    // One scratch per task, reused by its trials and shared with no other task; results go to
    // separate elements of `out`, so no lock is needed.
    ReductionState scratch;
    const int end = std::min(trials, (task + 1) * kTrialsPerTask);
    for (int index = task * kTrialsPerTask; index < end; ++index) {
      OneTrial(measurement, axial, seed, index, scratch, out[std::size_t(index)]);
    }
  });
  return out;
}

PairedChange PairedChangeIntervals(const std::vector<SessionTrial>& earlier,
                                   const std::vector<SessionTrial>& later,
                                   const std::vector<std::pair<ExtReal, ExtReal>>& stretches) {
  PairedChange out;
  std::vector<std::vector<ExtReal>> zones(stretches.size());
  std::vector<std::vector<ExtReal>> band;
  std::vector<ExtReal> conic, pv, rms, strehl;
  const std::size_t n = std::min(earlier.size(), later.size());
  for (std::size_t t = 0; t < n; ++t) {
    if (!earlier[t].ok || !later[t].ok) continue;
    const ProfileChange change = ChangeBetween(OnCommonGrid(earlier[t].profile, later[t].profile));
    if (change.change.empty()) continue;
    // The first usable pair sets the grid of the band.
    if (band.empty()) {
      out.gridR = change.r;
      band.resize(change.r.size());
    }
    // Skipped before anything is stored, so the band, the stretches and the figures all count the
    // same pairs.
    if (change.change.size() != band.size()) continue;
    for (std::size_t i = 0; i < band.size(); ++i) band[i].push_back(change.change[i]);
    for (std::size_t z = 0; z < stretches.size(); ++z) {
      zones[z].push_back(MeanChangeOver(change, stretches[z].first, stretches[z].second));
    }
    const TrialFigures& a = earlier[t].figures;
    const TrialFigures& b = later[t].figures;
    conic.push_back(b.conicConstant - a.conicConstant);
    pv.push_back(b.peakToValley - a.peakToValley);
    rms.push_back(b.rms - a.rms);
    strehl.push_back(b.strehl - a.strehl);
  }
  // Too few pairs for the tail quantiles; the grid already stored is dropped so that the result is
  // empty throughout.
  if (int(conic.size()) < kLeastPairs) {
    out.gridR.clear();
    return out;
  }
  out.pairs = int(conic.size());
  for (const std::vector<ExtReal>& z : zones) out.zones.push_back(IntervalOf(z));
  for (const std::vector<ExtReal>& b : band) out.band.push_back(IntervalOf(b));
  out.conic = IntervalOf(conic);
  out.pv = IntervalOf(pv);
  out.rms = IntervalOf(rms);
  out.strehl = IntervalOf(strehl);
  return out;
}

SessionSpread SpreadOfTrials(const std::vector<SessionTrial>& trials) {
  SessionSpread out;
  std::vector<ExtReal> conic, rms, strehl;
  for (const SessionTrial& t : trials) {
    if (!t.ok) continue;
    conic.push_back(t.figures.conicConstant);
    rms.push_back(t.figures.rms);
    strehl.push_back(t.figures.strehl);
  }
  if (int(conic.size()) < kLeastPairs) return out;
  out.trials = int(conic.size());
  out.conic = IntervalOf(conic);
  out.rms = IntervalOf(rms);
  out.strehl = IntervalOf(strehl);
  return out;
}

// The Monte Carlo over reductions: every trial draws each zone's combined
// reading anew from its standard error and reduces it, and the spread of the
// trials' figures of merit is the confidence statement.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "confidence/quoted_trial.h"
#include "confidence/reading_scatter.h"
#include "model/confidence_summary.h"
#include "model/reduction_state.h"
#include "runtime/worker_pool.h"

inline constexpr std::uint64_t kDefaultSeed = 1;
inline constexpr int kDefaultTrials = 2000;
inline constexpr int kMaxTrials = 100000;
// The band of the surface error is taken from the first this many trials:
// enough to place a 10 % quantile within about 1 % of probability, and it
// bounds the memory to this many copies of the grid.
inline constexpr int kBandTrials = 1000;
// The contrast losses of the MTF are taken from the first this many trials:
// each costs about five reductions' work, and 500 trials place the 2.5 % and
// 97.5 % quantiles about as well as a reading's own scatter is known.
inline constexpr int kContrastLossTrials = 500;

struct MonteCarloSettings {
  std::uint64_t seed = kDefaultSeed;
  int trials = kDefaultTrials;  // 1 .. kMaxTrials
  bool noiseFloor = true;       // also run the trials of the noise floor
  bool progress = true;         // a progress line while the trials run (ProgressLine)
  // The standard uncertainty of the tape's ROC, mm, at which relative
  // readings are placed; 0 for none (absolute readings carry none).
  ExtReal rocSigma = 0.0L;
  // The measured readings' figures to quote, where the run has them: every
  // trial then gives its own (QuoteTrial), the first kBandTrials with their
  // deviation for the band. Not owned; must outlive the call.
  const QuotedTrialReference* quoted = nullptr;
  // Without `quoted`: the reference comes later, by MonteCarloTrials::SetQuoted.
  bool quotedToCome = false;
};

// Runs settings.trials trials on the measurement (an unreduced record as the
// reader leaves it, holding the combined readings in capX and capY) and
// summarises them. The trials run on `pool`, in blocks of trial indices.
//
// Trial t draws, for every zone z, the deviate d(z) = SE(z) T(t, z): SE from
// `axial`, T a Student-t deviate with the degrees of freedom of the sigma
// used (normal for a known sigma), built as a normal deviate keyed by
// (seed, t, z) times a scale sqrt(nu / chi2). The chi-square belongs to the
// sigma: one per trial shared by all zones for the pooled sigma, one per zone
// for per-zone sigmas; so the uncertainty of an estimated sigma moves all the
// zones that share it together, as it does in the data. For relative readings
// the mean of d over the zones is taken out, as the removal of each set's zero
// takes it out of the combined readings. The trial's readings are the
// combined ones plus d; the caustic test's lateral readings likewise, from
// `lateral` (which must be given for it, and is ignored otherwise) with their
// own deviate streams.
//
// The noise floor adds the same deviates to the exact readings of the
// measured best-fit parabola (in the frame of the measurement, height 0 at
// the inner radius) and reduces them the same way; the surface error of those
// readings reduced without noise (the reduction's own error on the parabola)
// is taken out of each of its trials and of the measured error it is
// compared with, so that it is the noise alone.
//
// With a rocSigma, each trial of the measured readings also moves every
// reading by one normal deviate times rocSigma, keyed by (seed, t, 0,
// rocNormal): where the tape's ROC placed them, to within its uncertainty.
//
// With settings.quoted, every trial that reduces also gives its figures to
// quote, and the summary their spreads (SummariseQuotedTrials).
//
// A trial whose reduction fails is counted and left out of the quantiles.
// Returns nullopt if the measured readings themselves do not reduce. The
// results are the same for any number of threads of the pool. Reads
// `measurement` only.
std::optional<ConfidenceSummary> RunMonteCarlo(const ReductionState& measurement,
                                               const ReadingScatter& axial,
                                               const ReadingScatter* lateral,
                                               const MonteCarloSettings& settings,
                                               WorkerPool& pool);

// RunMonteCarlo in two steps, so that the trials run while the caller does
// other work: the constructor reduces the measured readings (and the noise
// floor's perfect ones) on the calling thread and hands the trials to the
// pool's background (WorkerPool::StartBackground); Finish waits for them,
// taking the ones left on the calling thread too, and summarises them. The
// summary is RunMonteCarlo's, bit for bit, whenever Finish is called and
// for any number of threads. The measurement's input group, the scatters and
// the settings are copied: the caller may change or drop its own meanwhile,
// but not the reference of the figures to quote. An object that is destroyed
// unfinished leaves the trials not begun and waits for the others.
class MonteCarloTrials {
 public:
  MonteCarloTrials(const ReductionState& measurement, const ReadingScatter& axial,
                   const ReadingScatter* lateral, const MonteCarloSettings& settings,
                   WorkerPool& pool);
  ~MonteCarloTrials();
  MonteCarloTrials(const MonteCarloTrials&) = delete;
  MonteCarloTrials& operator=(const MonteCarloTrials&) = delete;

  // With settings.quotedToCome: the reference of the figures to quote, or
  // nullptr for none; it must live until Finish returns. Trials that end
  // after the call quote themselves; Finish quotes the ones that ended
  // before, from the profiles they kept. Only the first call counts, and
  // Finish without one takes none.
  void SetQuoted(const QuotedTrialReference* reference);

  // RunMonteCarlo's result. Call once.
  std::optional<ConfidenceSummary> Finish();

 private:
  struct Work;
  WorkerPool& pool_;
  std::unique_ptr<Work> work_;
  std::function<void(int)> task_;
  bool started_ = false;
};

// The confidence trials of one session kept whole (each trial's profile and
// figures), and the intervals of what changed between two sessions from their
// trials paired by index: trial t of the earlier session against trial t of
// the later, whose deviates come from a stream of their own (another seed), so
// that the pairs are independent draws of both sessions' scatter.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "confidence/reading_scatter.h"
#include "confidence/trial_reduction.h"
#include "model/reduction_state.h"
#include "optics/session_change.h"
#include "runtime/worker_pool.h"

struct SessionTrial {
  bool ok = false;
  ProfileCurve profile;
  TrialFigures figures;
};

// `trials` trials of the measurement (an unreduced record holding the combined
// readings) with the deviates of DrawDeviates for `axial` keyed by `seed`; the
// lateral readings of the caustic test are kept as measured. A failed trial
// has ok false. The same for any number of threads of `pool`.
std::vector<SessionTrial> RunSessionTrials(const ReductionState& measurement,
                                           const ReadingScatter& axial, std::uint64_t seed,
                                           int trials, WorkerPool& pool);

// The 2.5, 10, 90 and 97.5 % quantiles of a change over the paired trials.
struct ChangeInterval {
  ExtReal low95 = 0.0L;
  ExtReal low80 = 0.0L;
  ExtReal high80 = 0.0L;
  ExtReal high95 = 0.0L;
  // True when the 95 % interval excludes 0.
  bool Excludes0() const { return low95 > 0.0L || high95 < 0.0L; }
};

struct PairedChange {
  int pairs = 0;                      // trials that reduced in both sessions
  std::vector<ChangeInterval> zones;  // the mean change over each stretch, mm
  ChangeInterval conic;               // K later − K earlier
  ChangeInterval pv;                  // mm, of the surface error against each's parabola
  ChangeInterval rms;                 // mm
  ChangeInterval strehl;
  std::vector<ExtReal> gridR;  // the band of Δ(r) on the common grid, mm
  std::vector<ChangeInterval> band;
};

// The 2.5, 10, 90 and 97.5 % quantiles of the figures of one session's
// trials that reduced; trials 0 when fewer than 10 did (then nothing else).
struct SessionSpread {
  int trials = 0;
  ChangeInterval conic;
  ChangeInterval rms;  // mm
  ChangeInterval strehl;
};
SessionSpread SpreadOfTrials(const std::vector<SessionTrial>& trials);

// Pairs trial t of `earlier` with trial t of `later` and takes, for every
// pair that reduced, Δ(r) less its c + b·r² (ChangeBetween), its mean over
// each stretch [from, to] of `stretches` and the changes of the figures; then
// their quantiles. pairs is 0 when fewer than 10 pairs reduced.
PairedChange PairedChangeIntervals(const std::vector<SessionTrial>& earlier,
                                   const std::vector<SessionTrial>& later,
                                   const std::vector<std::pair<ExtReal, ExtReal>>& stretches);

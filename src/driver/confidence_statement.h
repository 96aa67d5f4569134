// The confidence statement of a run: the Monte Carlo over the reading scatter
// and its block after the final summary.
#pragma once

#include <cstdint>
#include <optional>

#include "confidence/monte_carlo.h"
#include "confidence/quoted_trial.h"
#include "confidence/reading_table.h"
#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "runtime/worker_pool.h"

struct ConfidenceRequest {
  int trials = kDefaultTrials;  // 0: no statement at all
  std::uint64_t seed = kDefaultSeed;
  std::optional<ExtReal> repeatability;  // sigma of one reading, mm, for one set
  // The run asked for a statement (an option); without it a measurement of
  // one set and no repeatability stays silent, as a classic run must.
  bool asked = false;
  // The uncertainty of the tape's roc, mm, where it places relative readings.
  std::optional<ExtReal> rocUncertainty;
  // The measured readings' figures to quote, for the trials to give their
  // own, where they are known before the trials begin (a run that knows them
  // only later gives them by ConfidenceStatement::SetQuoted).
  std::optional<QuotedTrialReference> quoted;
};

// The sets of a measurement read once: each zone's readings as the only set,
// absolute.
ReadingTable SingleSet(const RealArray1& readings);

// Why a stated repeatability (sigma of one reading, mm) cannot be the scatter
// of these readings, or "": one larger than the span of the readings
// themselves (the trials would draw readings that no test could give, and
// fail), or one so small that it underflows (below the smallest normal
// extended-precision number).
std::string RepeatabilityFault(ExtReal sigma, const RealArray1& readings);

// The confidence statement of a run for the measurement (the input group of
// `measurement`, with the combined readings) and the reading sets of its
// axial and, for the caustic test, lateral readings, in two steps so that
// its trials run while the run does its other work: the constructor estimates
// the scatter and begins the trials in the pool's background, printing
// nothing; Show waits for them and prints the block, or the one line that
// says why there is none. Nothing is printed for request.trials == 0, nor
// for one set without a repeatability unless request.asked. With
// quotedToCome the trials give their figures to quote once SetQuoted has
// given the reference (request.quoted is then not read). Destroyed before
// Show, it leaves the trials not begun and waits for the others.
class ConfidenceStatement {
 public:
  ConfidenceStatement(const ReductionState& measurement, const ReadingTable& axialSets,
                      const ReadingTable* lateralSets, const ConfidenceRequest& request,
                      WorkerPool& pool, bool quotedToCome = false);
  ConfidenceStatement(const ConfidenceStatement&) = delete;
  ConfidenceStatement& operator=(const ConfidenceStatement&) = delete;

  // The measured readings' figures to quote for the trials, or none; only
  // with quotedToCome, and only the first call counts.
  void SetQuoted(const std::optional<QuotedTrialReference>& reference);

  // Prints the block, showing the quoted figures' intervals where
  // showQuoted says; returns the statement printed, for the exports;
  // nullopt when there is none. Call once.
  std::optional<ConfidenceSummary> Show(bool showQuoted);

 private:
  bool asked_;
  int setCount_;
  bool noScatter_ = false;  // the trials were asked for, but no scatter was found
  bool quotedToCome_;
  bool quotedGiven_ = false;
  std::optional<QuotedTrialReference> quoted_;
  std::optional<MonteCarloTrials> trials_;
};

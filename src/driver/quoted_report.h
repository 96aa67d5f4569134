// The figures to quote of a run: the reference surface evaluated with the
// method's own error taken out (the target conic's evaluation when a target
// is named, the least-squares paraboloid's otherwise), and their block on
// the console.
#pragma once

#include <optional>

#include "confidence/quoted_trial.h"
#include "driver/target_report.h"
#include "model/reading_sets.h"
#include "model/reduction_state.h"
#include "results/quoted_figures.h"
#include "runtime/worker_pool.h"

// The figures against the target of `target` when one was named (none when
// it could not be fitted), else against the paraboloid, evaluated here with
// the traps masked as the target is; none where that fails or its figures
// are not finite. The measured region follows the sheet's mask edges in
// `sets` (none for a classic file: the first to the last zone). Must run
// before the deviation plot moves the ends of the record's grid.
std::optional<QuotedFigures> QuoteAgainstReference(const ReductionState& state,
                                                   const std::optional<TargetReport>& target,
                                                   const ReadingSets& sets, WorkerPool& pool);

// Prints the block of the figures to quote (QuotedFiguresLines) with the
// record's classic figures beside them.
void PrintQuotedFigures(const QuotedFigures& quoted, const ReductionState& state);

// What the confidence statement's trials take from the figures to quote of
// the reduced `state`; none where it cannot be made.
std::optional<QuotedTrialReference> TrialReferenceOf(const QuotedFigures& quoted,
                                                     const ReductionState& state);

// From the reading sets to the printed confidence block.
#include "driver/confidence_statement.h"

#include <algorithm>
#include <limits>
#include <string>

#include "confidence/reading_scatter.h"
#include "runtime/console.h"
#include "text/confidence_block.h"
#include "text/format_real.h"

// Carries the readings of a measurement through to the printed confidence lines. The constructor
// estimates their scatter and then either starts the trials on the worker pool, notes that no
// scatter was found, or does nothing when no trials are wanted; Show later branches on which of
// these happened. A quoted reference that becomes known late has to be handed over between the two
// through SetQuoted. The trials are given a pointer to that reference, so it is kept in a member
// beside them.
ReadingTable SingleSet(const RealArray1& readings) {
  ReadingTable sets{ReadingZero::absolute, readings.size(), 1, {}};
  for (int z = 1; z <= readings.size(); ++z) sets.values.push_back(readings[z]);
  return sets;
}

std::string RepeatabilityFault(ExtReal sigma, const RealArray1& readings) {
  if (sigma < std::numeric_limits<ExtReal>::min()) return "too small (it underflows)";
  // Has to come before readings[1] is touched: the array counts from 1, and an empty one has no
  // first element.
  if (readings.size() == 0) return "";
  ExtReal low = readings[1];
  ExtReal high = readings[1];
  for (int z = 1; z <= readings.size(); ++z) {
    low = std::min(low, readings[z]);
    high = std::max(high, readings[z]);
  }
  // For readings 10.0, 10.4 and 11.2 the span is 1.2, so a sigma of 1.5 is refused while 1.2
  // itself passes. Identical readings have a span of 0, which refuses any positive sigma.
  if (sigma > high - low) {
    return "larger than the span of the readings themselves (" + FormatReal(high - low, 0, 4) +
           " mm); it is the scatter of one reading";
  }
  return "";
}

ConfidenceStatement::ConfidenceStatement(const ReductionState& measurement,
                                         const ReadingTable& axialSets,
                                         const ReadingTable* lateralSets,
                                         const ConfidenceRequest& request, WorkerPool& pool,
                                         bool quotedToCome)
    : asked_(request.asked), setCount_(axialSets.setCount), quotedToCome_(quotedToCome) {
  // Leaves trials_ empty and noScatter_ false, the pair that keeps Show silent even if a statement
  // was asked for.
  if (request.trials == 0) return;
  const std::optional<ReadingScatter> axial = EstimateScatter(axialSets, request.repeatability);
  if (!axial) {
    noScatter_ = true;
    return;
  }
  std::optional<ReadingScatter> lateral;
  if (measurement.testKind == TestKind::caustic && lateralSets != nullptr) {
    lateral = EstimateScatter(*lateralSets, request.repeatability);
  }
  MonteCarloSettings settings;
  settings.seed = request.seed;
  settings.trials = request.trials;
  // Only relative readings take their place from the tape's ROC.
  if (axialSets.zero == ReadingZero::relative)
    settings.rocSigma = request.rocUncertainty.value_or(0.0L);
  if (quotedToCome) {
    settings.quotedToCome = true;
  } else if (request.quoted) {
    // Copied first so that the pointer does not depend on the request's lifetime. quoted_ is
    // declared before trials_ and is therefore destroyed after it.
    quoted_ = request.quoted;
    settings.quoted = &*quoted_;
  }
  trials_.emplace(measurement, *axial, lateral ? &*lateral : nullptr, settings, pool);
}

void ConfidenceStatement::SetQuoted(const std::optional<QuotedTrialReference>& reference) {
  // The trials may be reading a reference given before: only the first one
  // awaited is taken.
  if (!trials_ || !quotedToCome_ || quotedGiven_) return;
  quotedGiven_ = true;
  quoted_ = reference;
  // An empty reference is passed on as null and still uses up the one accepted call.
  trials_->SetQuoted(quoted_ ? &*quoted_ : nullptr);
}

std::optional<ConfidenceSummary> ConfidenceStatement::Show(bool showQuoted) {
  if (noScatter_) {
    // Several sets without scatter get the explaining line even when unasked.
    if (setCount_ == 1 && !asked_) return std::nullopt;
    ConsoleWriteLine("");
    ConsoleWriteLine(NoConfidenceLine(setCount_ == 1
                                          ? "one reading set and no repeatability given"
                                          : "the reading sets leave no scatter to estimate"));
    return std::nullopt;
  }
  if (!trials_) return std::nullopt;
  const std::optional<ConfidenceSummary> summary = trials_->Finish();
  if (!summary) {
    ConsoleWriteLine("");
    ConsoleWriteLine(NoConfidenceLine("the combined readings do not reduce with the traps masked"));
    return std::nullopt;
  }
  for (const std::string& line : ConfidenceBlockLines(*summary, showQuoted)) {
    ConsoleWriteLine(line);
  }
  return summary;
}

// The figures to quote in full, and the trials' reference from them.
#include "support/quoted_reference.h"

#include "optics/target_conic.h"
#include "optics/target_correction.h"

// Runs a chain in which each step needs the one before: the paraboloid evaluation, the correction
// against it, then the figures. A fit that has not converged ends the chain with nullopt, so
// QuoteFigures is reached only with both fits converged.
std::optional<QuotedFigures> QuoteInFull(const ReductionState& reduced) {
  const TargetEvaluation reference = EvaluateTarget(reduced, kParaboloidConic);
  if (reference.fit.status != ConicFitStatus::converged) return std::nullopt;
  const TargetCorrection correction = CorrectionAgainstTarget(reduced, reference);
  if (correction.bestFit.status != ConicFitStatus::converged) return std::nullopt;
  return QuoteFigures(reduced, reference, correction, RegionOf(reduced, {}));
}

std::optional<QuotedTrialReference> TrialReferenceOfReduced(const ReductionState& reduced) {
  const std::optional<QuotedFigures> q = QuoteInFull(reduced);
  if (!q) return std::nullopt;
  QuotedTrialReference made;
  // The fits, method error and region all come from the one set of quoted figures.
  if (!MakeQuotedTrialReference(reduced, q->referenceFit, q->bestFit, q->methodError,
                                q->region.inner, q->region.outer, made)) {
    return std::nullopt;
  }
  return made;
}

// The figures to quote: their reference evaluated and their console block.
#include "driver/quoted_report.h"

#include <cmath>

#include "results/quoted_figures_lines.h"
#include "runtime/console.h"
#include "runtime/masked_computation.h"

namespace {

// Rejects the whole set of figures if even one of the listed values is NaN or infinite, so a
// partly usable result never passes.
bool Finite(const QuotedFigures& q) {
  for (const ExtReal v :
       {q.vertexRadius, q.methodErrorPvNm, q.methodErrorRmsNm, q.measured.pvNm, q.measured.rmsNm,
        q.measured.strehl, q.wholePupil.pvNm, q.wholePupil.rmsNm, q.wholePupil.strehl,
        q.conicConstant, q.conicTolerance}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

std::optional<QuotedFigures> QuoteAgainstReference(const ReductionState& state,
                                                   const std::optional<TargetReport>& target,
                                                   const ReadingSets& sets, WorkerPool& pool) {
  const MeasuredRegion region = RegionOf(state, sets.maskEdges);
  if (target) {
    // A named target that was not fitted ends the call here. There is no fallback to the
    // paraboloid, which would quote figures against a surface the user did not name.
    if (!TargetFitted(*target)) return std::nullopt;
    return QuoteFigures(state, target->target, target->correction, region);
  }
  // Stays empty when the lambda returns early, so a fit that does not converge reaches the caller
  // as nullopt.
  std::optional<QuotedFigures> quoted;
  // With traps masked, an invalid operation can leave NaN or infinity in the figures instead of
  // stopping the run, hence the Finite test afterwards.
  const ComputationOutcome outcome = RunWithTrapsMasked([&] {
    const TargetEvaluation paraboloid = EvaluateTarget(state, kParaboloidConic, pool);
    if (paraboloid.fit.status != ConicFitStatus::converged) return;
    const TargetCorrection correction = CorrectionAgainstTarget(state, paraboloid);
    if (correction.bestFit.status != ConicFitStatus::converged) return;
    quoted = QuoteFigures(state, paraboloid, correction, region);
  });
  // An empty result skips Finite, which needs a value to read, and is returned as it is.
  if (!outcome.ok() || (quoted && !Finite(*quoted))) return std::nullopt;
  return quoted;
}

void PrintQuotedFigures(const QuotedFigures& quoted, const ReductionState& state) {
  for (const std::string& line : QuotedFiguresLines(quoted, state, state.rmsDeviation)) {
    ConsoleWriteLine(line);
  }
}

std::optional<QuotedTrialReference> TrialReferenceOf(const QuotedFigures& quoted,
                                                     const ReductionState& state) {
  QuotedTrialReference reference;
  // The inner and outer limits come from the quoted region, so the trials cover the same zone
  // range as the quoted figures.
  if (!MakeQuotedTrialReference(state, quoted.referenceFit, quoted.bestFit, quoted.methodError,
                                quoted.region.inner, quoted.region.outer, reference)) {
    return std::nullopt;
  }
  return reference;
}

// The target block of a run: its computation and its lines on the console.
#include "driver/target_report.h"

#include <cmath>
#include <string>

#include "runtime/console.h"
#include "runtime/masked_computation.h"
#include "text/target_summary.h"

namespace {

// One infinity or NaN among the figures or zones is enough to reject the whole report, so no
// half-usable block is printed.
bool FiguresFinite(const TargetReport& report) {
  const TargetEvaluation& t = report.target;
  const TargetCorrection& c = report.correction;
  for (const ExtReal v :
       {t.fit.conic.vertexRadius, t.fit.conic.heightOffset, t.peakToValley, t.rms, t.strehlRatio,
        c.bestFit.conic.conicConstant, c.correctionPercent, c.departure, c.conicTolerance}) {
    if (!std::isfinite(v)) return false;
  }
  for (const ZoneAgainstTarget& zone : c.zones) {
    if (!std::isfinite(zone.expected.capX) || !std::isfinite(zone.expected.capY) ||
        !std::isfinite(zone.height)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<TargetReport> JudgeAgainstTarget(const ReductionState& state, ExtReal conicConstant,
                                               WorkerPool& pool) {
  // An exact comparison: only the paraboloid's own constant skips the work, and one close to it is
  // judged as a target.
  if (conicConstant == kParaboloidConic) return std::nullopt;
  TargetReport report;
  const ComputationOutcome outcome = RunWithTrapsMasked([&] {
    report.target = EvaluateTarget(state, conicConstant, pool);
    // The correction builds on the target's fit. Without convergence it keeps its initial values,
    // which is why TargetFitted looks at the target's status before the correction's.
    if (report.target.fit.status == ConicFitStatus::converged) {
      report.correction = CorrectionAgainstTarget(state, report.target);
    }
  });
  // A fault from the computation keeps its own message. The figures are checked only when both
  // fits converged, because a failed fit has a failure line of its own and its figures mean
  // nothing.
  if (!outcome.ok()) {
    report.fault = outcome.message;
  } else if (TargetFitted(report) && !FiguresFinite(report)) {
    report.fault = "its figures are not finite numbers";
  }
  return report;
}

// Turns false as soon as a fault is set, so JudgeAgainstTarget must call it before it records
// non-finite figures.
bool TargetFitted(const TargetReport& report) {
  return report.fault.empty() && report.target.fit.status == ConicFitStatus::converged &&
         report.correction.bestFit.status == ConicFitStatus::converged;
}

bool PrintTargetReport(const TargetReport& report, ExtReal inchMm) {
  // A fault takes precedence over the state of the fits, since after one the report may be only
  // partly filled. An empty string here means there is a block to print.
  const std::string failure = report.fault.empty()
                                  ? TargetFailureLine(report.target, report.correction)
                                  : TargetFaultLine(report.target.conicConstant, report.fault);
  if (!failure.empty()) {
    ConsoleWriteLine("");
    ConsoleWriteLine(failure);
    return false;
  }
  for (const std::string& line : TargetSummaryLines(report.target, report.correction, inchMm)) {
    ConsoleWriteLine(line);
  }
  return true;
}

// The target block of a run: its computation and its lines on the console.
#include "driver/target_report.h"

#include <string>

#include "output/target_summary.h"
#include "platform/console.h"

std::optional<TargetReport> JudgeAgainstTarget(const ReductionState& state, ExtReal conicConstant,
                                               WorkerPool& pool) {
  if (conicConstant == kParaboloidConic) return std::nullopt;
  TargetReport report;
  report.target = EvaluateTarget(state, conicConstant, pool);
  if (report.target.fit.status == ConicFitStatus::converged) {
    report.correction = CorrectionAgainstTarget(state, report.target);
  }
  return report;
}

bool TargetFitted(const TargetReport& report) {
  return report.target.fit.status == ConicFitStatus::converged &&
         report.correction.bestFit.status == ConicFitStatus::converged;
}

bool PrintTargetReport(const TargetReport& report) {
  const std::string failure = TargetFailureLine(report.target, report.correction);
  if (!failure.empty()) {
    ConsoleWriteLine("");
    ConsoleWriteLine(failure);
    return false;
  }
  for (const std::string& line : TargetSummaryLines(report.target, report.correction)) {
    ConsoleWriteLine(line);
  }
  return true;
}

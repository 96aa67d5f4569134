// The target block of a run: its computation and its lines on the console.
#include "driver/target_report.h"

#include <string>

#include "output/target_summary.h"
#include "platform/console.h"
#include "platform/fatal_message.h"

std::optional<TargetReport> JudgeAgainstTarget(const ReductionState& state, ExtReal conicConstant) {
  if (conicConstant == kParaboloidConic) return std::nullopt;
  TargetReport report;
  report.target = EvaluateTarget(state, conicConstant);
  if (report.target.fit.status == ConicFitStatus::converged) {
    report.correction = CorrectionAgainstTarget(state, report.target);
  }
  return report;
}

void PrintTargetReport(const TargetReport& report) {
  const std::string failure = TargetFailureLine(report.target, report.correction);
  if (!failure.empty()) {
    ConsoleWriteLine("");
    throw FatalMessage(failure);
  }
  for (const std::string& line : TargetSummaryLines(report.target, report.correction)) {
    ConsoleWriteLine(line);
  }
}

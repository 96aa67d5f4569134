// The run sequence: argument check, reading, reduction, evaluation with the plot
// file written as the rows appear, the summary, the wait, the deviation plot
// and its wait, and the summary again.
#include "driver/run_sequence.h"

#include <optional>
#include <string>

#include "driver/confidence_statement.h"
#include "driver/reduction_limits.h"
#include "driver/run_exports.h"
#include "driver/target_report.h"
#include "input/measurement_reader.h"
#include "model/output_files.h"
#include "optics/evaluate_mirror.h"
#include "optics/far_field.h"
#include "output/deviation_plot.h"
#include "output/plot_file.h"
#include "output/result_recorder.h"
#include "output/summary.h"
#include "output/target_results.h"
#include "platform/console.h"
#include "platform/fatal_message.h"
#include "platform/raster.h"
#include "platform/raster_presenter.h"
#include "platform/text_file_reader.h"
#include "reduction/reduce_measurement.h"

namespace {

void ReadInput(const std::string& path, ReductionState& state) {
  std::unique_ptr<TextFileReader> file = TextFileReader::Open(path);
  if (!file) throw FatalMessage(path + " not found.");
  ReadMeasurementFile(*file, state);
  CheckReductionLimits(state);
}

}  // namespace

void ShowDeviationPlot(const ReductionState& state) {
  Raster picture;
  DrawDeviationPlot(state, picture);
  const std::string pictureFile(kPictureFileName);
  PresentRaster(picture, DeviationPlotCaption(state), pictureFile,
                "Deviation plot saved as " + pictureFile + ".");
}

EvaluatedRows EvaluateIntoPlotFile(ReductionState& state, WorkerPool& pool) {
  PlotFile plot = OpenPlotFile();
  // The rows pass through to the plot file unchanged and are kept for the exports.
  ResultRecorder recorder(plot, plot);
  plot.WritePlotHeader(state);
  plot.WriteObsSection(state);
  EvaluateMirror(state, recorder);
  WriteFarFieldSection(state, recorder, pool);
  plot.ClosePlotFile();
  return {recorder.surfaceRows(), recorder.farFieldRows()};
}

int RunSequence(int argumentCount, char** arguments, ReductionState& state) {
  if (argumentCount != 1) throw FatalMessage("Need name of data file on command line.");
  return RunMeasurement(arguments[0], ExportPaths{}, state);
}

int RunMeasurement(const std::string& path, const ExportPaths& exports, ReductionState& state) {
  if (exports.JsonToStandardOutput()) KeepStandardOutputForJson();
  ReadInput(path, state);
  ReduceMeasurement(state);
  // As many threads as this process may use CPUs; none of them is started
  // before the far field needs it, so a run that fails earlier starts none.
  WorkerPool pool(WorkerPool::kUsableCpus);
  const EvaluatedRows rows = EvaluateIntoPlotFile(state, pool);
  // Gathered before the plot and the summaries touch the record.
  std::optional<RunResults> results;
  if (exports.Any()) {
    results = CollectRunResults(state, rows.surface, rows.farField, MakeRunInfo(path));
  }
  const std::optional<TargetReport> target = JudgeAgainstTarget(state, kParaboloidConic, pool);
  if (results && target && TargetFitted(*target)) {
    AttachTarget(*results, target->target, target->correction);
  }
  BuildSummary(state);
  PrintSummaryLines(state, 3, 15);
  ConsoleWriteLine("");
  ConsoleWrite("Hit <Enter> for mirror deviation plot> ");
  WaitForEnter();
  ShowDeviationPlot(state);
  PrintSummaryLines(state, 1, 15);
  const bool targetShown = !target || PrintTargetReport(*target);
  // A classic file holds one set of readings: without a stated repeatability
  // there is no scatter to judge, and the run prints nothing more.
  const ReadingTable axial = SingleSet(state.capX);
  const ReadingTable lateral = SingleSet(state.capY);
  const std::optional<ConfidenceSummary> confidence =
      ShowConfidenceStatement(state, axial, &lateral, ConfidenceRequest{}, pool);
  if (results) {
    if (confidence) AttachConfidence(*results, *confidence);
    WriteExports(exports, *results);
  }
  return targetShown ? 0 : 1;
}

// The run sequence: argument check, reading, reduction, evaluation with the plot
// file written as the rows appear, the summary and the deviation plot.
#include "driver/run_sequence.h"

#include <optional>
#include <string>

#include "driver/confidence_statement.h"
#include "driver/reading_sets_report.h"
#include "driver/reduction_limits.h"
#include "driver/run_exports.h"
#include "driver/sheet_input.h"
#include "driver/target_report.h"
#include "input/measurement_reader.h"
#include "input/sheet_reader.h"
#include "optics/evaluate_surface.h"
#include "optics/far_field.h"
#include "optics/pupil_integrals.h"
#include "output/deviation_plot.h"
#include "output/plot_file.h"
#include "output/result_recorder.h"
#include "output/summary.h"
#include "output/target_results.h"
#include "platform/fatal_message.h"
#include "platform/text_file_reader.h"
#include "reduction/conic_fit.h"
#include "reduction/parabola_fit.h"
#include "reduction/reading_fit.h"
#include "reduction/surface_integration.h"

namespace {

// A name ending in ".toml" is a sheet; every other file is read as the classic
// measurement file.
ReadingSets ReadInput(const std::string& path, ReductionState& state) {
  ReadingSets sets;
  if (IsSheetFileName(path)) {
    sets = ReadSheetInput(path, state);
  } else {
    std::unique_ptr<TextFileReader> file = TextFileReader::Open(path);
    if (!file) throw FatalMessage(path + " not found.");
    ReadMeasurementFile(*file, state);
  }
  CheckReductionLimits(state);
  return sets;
}

void Reduce(ReductionState& state) {
  PrepareReadingFits(state);
  FitTestReadings(state);
  IntegrateSurface(state);
  FitParabola(state);
  FitConic(state);
}

}  // namespace

EvaluatedRows EvaluateIntoPlotFile(ReductionState& state, WorkerPool& pool) {
  PlotFile plot = OpenPlotFile();
  // The rows pass through to the plot file unchanged and are kept for the exports.
  ResultRecorder recorder(plot, plot);
  plot.WritePlotHeader(state);
  plot.WriteObsSection(state);
  plot.BeginSurfaceSection();
  EvaluateSurface(state, recorder);
  plot.EndSection();
  FormPupilIntegrals(state);
  WriteFarFieldSection(state, recorder, pool);
  return {recorder.surfaceRows(), recorder.farFieldRows()};
}

int RunSequence(int argumentCount, char** arguments, ReductionState& state) {
  if (argumentCount != 1) throw FatalMessage("Need name of data file on command line.");
  return RunMeasurement(arguments[0], ExportPaths{}, state);
}

int RunMeasurement(const std::string& path, const ExportPaths& exports, ReductionState& state) {
  if (exports.JsonToStandardOutput()) KeepStandardOutputForJson();
  const ReadingSets sets = ReadInput(path, state);
  Reduce(state);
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
  ShowSummary(state);
  ShowDeviationPlot(state);
  PrintSummaryLines(state, 1, 15);
  PrintReadingSets(state, sets);
  const bool targetShown = !target || PrintTargetReport(*target);
  // A classic file holds one set of readings: without a stated repeatability
  // there is no scatter to judge, and the run prints nothing more. A sheet
  // brings its sets, and for one set perhaps the repeatability of a reading.
  ConfidenceRequest request;
  const bool sheet = sets.sets.size() > 0;
  if (sheet && sets.repeatability > 0.0L) request.repeatability = sets.repeatability;
  const ReadingTable axial = sheet ? AxialTable(sets) : SingleSet(state.capX);
  const ReadingTable lateral = sheet ? LateralTable(sets) : SingleSet(state.capY);
  const std::optional<ConfidenceSummary> confidence =
      ShowConfidenceStatement(state, axial, &lateral, request, pool);
  if (results) {
    if (confidence) AttachConfidence(*results, *confidence);
    WriteExports(exports, *results);
  }
  return targetShown ? 0 : 1;
}

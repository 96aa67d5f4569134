// The run sequence: argument check, reading, reduction, evaluation with the plot
// file written as the rows appear, the summary and its wait, the deviation plot
// and its wait, and the summary again.
#include "driver/run_sequence.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "confidence/diameter_astigmatism.h"
#include "display/raster_presenter.h"
#include "driver/compare_run.h"
#include "driver/confidence_statement.h"
#include "driver/mask_run.h"
#include "driver/plausibility.h"
#include "driver/quoted_report.h"
#include "driver/reading_sets_report.h"
#include "driver/reading_slips.h"
#include "driver/reduction_limits.h"
#include "driver/run_exports.h"
#include "driver/run_images.h"
#include "driver/session_header.h"
#include "driver/sheet_input.h"
#include "driver/target_report.h"
#include "input/measurement_reader.h"
#include "input/sheet_reader.h"
#include "model/capacities.h"
#include "model/output_files.h"
#include "optics/evaluate_mirror.h"
#include "optics/far_field.h"
#include "optics/row_sinks.h"
#include "optics/surface_row.h"
#include "picture/raster.h"
#include "reduction/reading_fit.h"
#include "reduction/reduce_measurement.h"
#include "results/result_recorder.h"
#include "results/target_results.h"
#include "runtime/console.h"
#include "runtime/diagnostics.h"
#include "runtime/fatal_message.h"
#include "runtime/output_set.h"
#include "runtime/progress_line.h"
#include "runtime/text_file_reader.h"
#include "text/astigmatism_lines.h"
#include "text/confidence_block.h"
#include "text/deviation_plot.h"
#include "text/format_real.h"
#include "text/plot_file.h"
#include "text/summary.h"

namespace {

// The remark beside the usage line of a run that names no file, or several.
std::string FileCountRemark(const std::vector<std::string>& files) {
  std::string line = "zonal: error: ";
  if (files.empty()) {
    line += "no measurement file named";
  } else {
    line += std::to_string(files.size()) + " files named (";
    for (std::size_t i = 0; i < files.size(); ++i) line += (i == 0 ? "" : ", ") + files[i];
    line += "); a run reduces one";
  }
  return line + "; usage: zonal [OPTIONS] FILE (see zonal --help)";
}

// The exit status of a usage error, as for the options themselves.
constexpr int kUsageErrorStatus = 2;

// --repeatability stands for the scatter of one set; a sheet of several sets
// shows its own, and the two cannot both be the scatter of one reading.
std::string SeveralSetsRemark(const std::string& path, int sets) {
  return "zonal: error: --repeatability is for a measurement of one reading set, and " + path +
         " has " + std::to_string(sets) +
         ", whose own scatter gives the confidence statement; leave out --repeatability (see "
         "zonal --help)";
}

// A name ending in ".toml" is a sheet, whose sets go to `sets`; every other
// file is read as the classic measurement file.
MeasurementLines ReadInput(const std::string& path, ReductionState& state, Diagnostics& diagnostics,
                           ReadingSets& sets, std::optional<MeasurementSheet>& sheet) {
  if (IsSheetFileName(path)) {
    MeasurementLines lines;
    sheet.emplace();
    sets = ReadSheetInput(path, state, lines, diagnostics, &*sheet);
    CheckReductionLimits(state, lines, diagnostics);
    return lines;
  }
  std::unique_ptr<TextFileReader> file = TextFileReader::Open(path, kMaxMeasurementFileBytes);
  if (!file) {
    int why = errno;
    diagnostics.Error(0, why == EISDIR ? "is a directory, not a measurement file"
                                       : "cannot be opened: " + std::string(std::strerror(why)));
    throw FatalMessage(path + " not found.");
  }
  try {
    MeasurementLines lines = ReadMeasurementFile(*file, state, diagnostics);
    CheckReductionLimits(state, lines, diagnostics);
    return lines;
  } catch (const TextFileTooLong&) {
    const std::string bound = std::to_string(kMaxMeasurementFileBytes);
    diagnostics.Error(0, "goes on past " + bound +
                             " bytes, far more than a measurement file holds; reading stopped "
                             "there (is it the right file?)");
    throw FatalMessage("Input error:  measurement file above " + bound + " bytes.");
  }
}

void Reduce(ReductionState& state, Diagnostics& diagnostics) {
  try {
    ReduceMeasurement(state);
  } catch (const FatalMessage& message) {
    if (message.line() == kFitFailureLine) {
      diagnostics.Error(0,
                        "the normal equations of the reading fit are not positive definite: zones "
                        "so close to the axis that their weights vanish, or a fault of this "
                        "program (please report it with this file)");
    }
    throw;
  }
}

// After a slip has been named, readings that would end the reduction in a
// floating-point fault end the run with the program's own message instead.
void RefuseUnreducible(const ReductionState& state, Diagnostics& diagnostics) {
  ReductionState trial = MeasurementOf(state);
  if (TryReduceAndEvaluate(trial).ok()) return;
  diagnostics.Error(0,
                    "these readings cannot be reduced as they stand; correct the slip the "
                    "warning above names");
  throw FatalMessage("Input error:  readings that cannot be reduced.");
}

void Report(const std::vector<PlausibilityWarning>& warnings, Diagnostics& diagnostics) {
  for (const PlausibilityWarning& w : warnings) diagnostics.Warning(w.line, w.text);
}

// The export paths as written: a relative one inside the output directory,
// as every file the run writes; an absolute one, and "-", as given.
ExportPaths InOutputDirectory(const RunOptions& options) {
  ExportPaths paths = options.exports;
  for (std::string* path : {&paths.report, &paths.json, &paths.csv, &paths.wft}) {
    if (!path->empty() && *path != "-") *path = OutputPath(options, *path);
  }
  return paths;
}

// Every file the run writes, with the words that name it in a message.
std::vector<NamedFile> PlannedOutputs(const RunOptions& options, const ExportPaths& exports) {
  std::vector<NamedFile> outputs = {{OutputPath(options, kPlotFileName), "the plot file"},
                                    {OutputPath(options, kPictureFileName), "the picture"}};
  const std::pair<const std::string*, const char*> named[] = {{&exports.report, "--report"},
                                                              {&exports.json, "--json"},
                                                              {&exports.csv, "--csv"},
                                                              {&exports.wft, "--wft"}};
  for (const auto& [path, option] : named) {
    if (!path->empty() && *path != "-") outputs.push_back({*path, option});
  }
  return outputs;
}

}  // namespace

void ShowDeviationPlot(const ReductionState& state, const std::string& pngPath, bool interactive) {
  Raster picture;
  DrawDeviationPlot(state, picture);
  PresentRaster(picture, DeviationPlotCaption(state), pngPath,
                "Deviation plot saved as " + std::string(kPictureFileName) + ".",
                "Hit <Enter> to quit> ", interactive);
}

EvaluatedRows EvaluateIntoPlotFile(ReductionState& state, WorkerPool& pool, const std::string& path,
                                   BackgroundPicture* picture) {
  PlotFile plot(path);
  // The rows are kept for the exports. The far field's pass through to the
  // plot file as they come; the surface table's are written into it from the
  // rows as kept (the same rows in the same order, the same text). The
  // surface pass, the picture's start and the surface table are the calling
  // thread's while the workers compute the far field's kernels, which need
  // the grid alone.
  NullSurfaceRowSink surfaceLater;
  ResultRecorder recorder(surfaceLater, plot);
  plot.WritePlotHeader(state);
  plot.WriteObsSection(state);
  WriteFarFieldSection(state, recorder, pool, [&] {
    EvaluateMirror(state, recorder);
    if (picture != nullptr) picture->Start(state);
    plot.BeginSurfaceSection();
    for (const SurfaceRow& row : recorder.surfaceRows()) plot.WriteSurfaceRow(row);
    plot.EndSurfaceSection();
  });
  plot.ClosePlotFile();
  return {recorder.surfaceRows(), recorder.farFieldRows()};
}

int RunSequence(const RunOptions& options, ReductionState& state) {
  if (options.compare) {
    if (options.files.size() < 2) {
      ErrorWriteLine("zonal: --compare needs two or more sessions (sheets or measurement files)");
      return kUsageErrorStatus;
    }
    return RunComparison(options);
  }
  if (options.files.size() != 1) {
    ErrorWriteLine(FileCountRemark(options.files));
    throw FatalMessage("Need name of data file on command line.");
  }
  if (options.classic) return WriteClassicFile(options.files[0]);
  if (options.mask) return WriteMaskFiles(options.files[0], options);
  AllowProgressLines(!options.quiet);
  return RunMeasurement(options.files[0], options, state);
}

int WriteClassicFile(const std::string& path) {
  Diagnostics diagnostics(path);
  for (const std::string& line : ClassicFileOfSheet(path, &diagnostics)) ConsoleWriteLine(line);
  return 0;
}

namespace {

// The run's worker pool, sized as --threads says (by default one thread per
// usable CPU). It lives as long as the process and is never destroyed: its
// idle workers end with the process, which spares the end of every run the
// wait for each of them to unwind its stack and its allocator's arena.
WorkerPool& ProcessPool(int threads) {
#ifdef _WIN32
  // On Windows the workers are stopped and joined when the process exits:
  // under Wine, a thread still waiting while the process ends can fail its
  // last call to the Wine server and print "wine client error" on standard
  // error. Joining a few idle threads costs far less than a millisecond.
  static WorkerPool pool(threads > 0 ? threads : WorkerPool::kUsableCpus);
  return pool;
#else
  static WorkerPool* const pool = new WorkerPool(threads > 0 ? threads : WorkerPool::kUsableCpus);
  return *pool;
#endif
}

// The target conic a run is asked for: --target-conic, else a sheet's
// target_conic, else the paraboloid's, which asks for nothing more.
ExtReal TargetConic(const RunOptions& options, const ReadingSets& sets) {
  if (options.targetConic) return *options.targetConic;
  return sets.targetConic.value_or(kParaboloidConic);
}

}  // namespace

int RunMeasurement(const std::string& path, const RunOptions& options, ReductionState& state) {
  const ExportPaths& exports = options.exports;
  // Told before anything is printed, as every usage error.
  if (options.confidence.repeatability && IsSheetFileName(path)) {
    const int setCount = SheetSetCount(path);
    if (setCount > 1) {
      ErrorWriteLine(SeveralSetsRemark(path, setCount));
      return kUsageErrorStatus;
    }
  }
  // Every output is checked before any work, so that a name that cannot be
  // written, or that would replace the input or another output, costs
  // nothing; and all of them are held until the last is complete.
  const std::vector<NamedFile> outputs = PlannedOutputs(options, InOutputDirectory(options));
  const std::string fault = OutputSetFault(outputs, {{path, "the measurement file"}});
  if (!fault.empty()) {
    ErrorWriteLine("zonal: error: " + fault + "; nothing was written");
    return 1;
  }
  OutputSet outputSet(int(outputs.size()) + (exports.ToStandardOutput() ? 1 : 0));
  if (exports.ToStandardOutput()) KeepStandardOutputForExport();
  Diagnostics diagnostics(path);
  ReadingSets sets;
  std::optional<MeasurementSheet> asWritten;
  MeasurementLines lines = ReadInput(path, state, diagnostics, sets, asWritten);
  // A classic file holds one set of readings: without a stated repeatability
  // there is no scatter to judge, and unless a confidence option asks for it
  // the run prints nothing more. A sheet brings its sets, and for one set
  // perhaps the repeatability of a reading, which --repeatability overrides.
  ConfidenceRequest request = options.confidence;
  const bool sheet = sets.sets.size() > 0;
  if (sheet && !request.repeatability && sets.repeatability > 0.0L) {
    request.repeatability = sets.repeatability;
  }
  if (sheet && !request.rocUncertainty && sets.rocUncertainty > 0.0L) {
    request.rocUncertainty = sets.rocUncertainty;
  }
  // A repeatability that cannot be the scatter of these readings is refused
  // before any work, not found out by trials that all fail.
  if (request.repeatability && request.trials > 0) {
    const std::string sigmaFault = RepeatabilityFault(*request.repeatability, state.capX);
    if (!sigmaFault.empty()) {
      diagnostics.Error(
          0, "repeatability " + FormatReal(*request.repeatability, 0, 4) + " mm: " + sigmaFault);
      throw FatalMessage("Input error:  repeatability beyond the readings.");
    }
  }
  // The workers come up while the readings are checked and reduced, so that
  // they are all there for the far field's first batch; a run that fails
  // before this point starts none.
  WorkerPool& pool = ProcessPool(options.threads);
  pool.Start();
  // A batch run neither shows the picture nor waits: it is made on a thread
  // of its own while the far field is computed and takes its name where the
  // run saves it. That thread comes up now too, beside the workers.
  const bool interactive = !options.batch;
  BackgroundPicture picture(OutputPath(options, kPictureFileName));
  if (!interactive) picture.Prepare();
  const SessionLog session = asWritten ? asWritten->session : SessionLog();
  // A slip of the set-up is named before the figures, once: the checks of the
  // readings and of the results would only say its consequences again.
  const std::optional<PlausibilityWarning> slip =
      FindSlip(state, sets, asWritten ? &*asWritten : nullptr, lines, TargetConic(options, sets));
  if (slip) {
    diagnostics.Warning(slip->line, slip->text);
    RefuseUnreducible(state, diagnostics);
  } else {
    // Readings that cannot be distances may still reduce, or may end the run
    // with a floating-point fault: this is said before the reduction either way.
    Report(CheckReadings(state, lines), diagnostics);
  }
  Reduce(state, diagnostics);
  // The confidence trials begin now, in the pool's background, and run while
  // the rest of the run is made; their block comes last. A sheet is read for
  // the statement: with one set and no repeatability it says in one line
  // that there is none.
  const bool sheetRun = sets.sets.size() > 0;
  const bool showQuoted = sheetRun || options.quoted;
  if (sheet) request.asked = true;
  const ReadingTable axial = sheet ? AxialTable(sets) : SingleSet(state.capX);
  const ReadingTable lateral = sheet ? LateralTable(sets) : SingleSet(state.capY);
  ConfidenceStatement statement(state, axial, &lateral, request, pool, exports.Any() || showQuoted);
  const EvaluatedRows rows = EvaluateIntoPlotFile(state, pool, OutputPath(options, kPlotFileName),
                                                  interactive ? nullptr : &picture);
  // Gathered before the plot and the summaries touch the record.
  std::optional<RunResults> results;
  if (exports.Any()) {
    RunInfo info = MakeRunInfo(path);
    info.session = session;
    results = CollectRunResults(state, rows.surface, rows.farField, info);
  }
  // The pictures, for the image files and the report.
  std::vector<ImagePanel> pictures;
  const bool wantPictures = options.images.Any() || !exports.report.empty();
  const ImageRequest pictureRequest =
      wantPictures ? ImageRequestOf(options.images, sets) : ImageRequest{};
  if (wantPictures) {
    pictures = RunImages(state, pictureRequest);
    if (results) results->images = pictures;
  }
  const std::optional<TargetReport> target =
      JudgeAgainstTarget(state, TargetConic(options, sets), pool);
  if (results && target && TargetFitted(*target)) {
    AttachTarget(*results, state, target->target, target->correction);
  }
  // The figures to quote go to the exports and to a sheet's blocks; a classic
  // file's run prints them only with --quoted, and without that or exports
  // computes none.
  std::optional<QuotedFigures> quoted;
  if (results || showQuoted) quoted = QuoteAgainstReference(state, target, sets, pool);
  // What the trials take from them, on the grid as the reduction left it.
  std::optional<QuotedTrialReference> trialReference;
  if (quoted) trialReference = TrialReferenceOf(*quoted, state);
  statement.SetQuoted(trialReference);
  if (results) results->quoted = quoted;
  // With a target, the pictures against it too, after the parabola's.
  if (wantPictures && target && TargetFitted(*target)) {
    const std::vector<ImagePanel> againstTarget =
        RunTargetImages(state, target->target, pictureRequest);
    if (results) results->target->images = againstTarget;
    pictures.insert(pictures.end(), againstTarget.begin(), againstTarget.end());
  }
  // The results are judged now and reported after everything else.
  const std::vector<PlausibilityWarning> findings =
      slip ? std::vector<PlausibilityWarning>() : CheckResults(state);
  // A batch run shows the same text and waits for nothing.
  BuildSummary(state);
  PrintSummaryLines(state, 3, 15);
  ConsoleWriteLine("");
  ConsoleWrite("Hit <Enter> for mirror deviation plot> ");
  if (interactive) WaitForEnter();
  if (interactive) {
    ShowDeviationPlot(state, OutputPath(options, kPictureFileName), interactive);
  } else {
    picture.Commit(state);
    ConsoleWriteLine("Deviation plot saved as " + std::string(kPictureFileName) + ".");
  }
  PrintSummaryLines(state, 1, 15);
  // The session's date and work head the blocks after the summary, which the
  // transcript of a classic file (it has no session) never shows.
  const std::vector<std::string> sessionLines = SessionHeaderLines(session);
  if (!sessionLines.empty()) ConsoleWriteLine("");
  for (const std::string& line : sessionLines) ConsoleWriteLine(line);
  const std::vector<SetFigures> setFigures = PrintReadingSets(state, sets);
  if (results) AttachSets(*results, sets, setFigures);
  if (results && sheetRun) results->sheet = sets;
  // Diameters read from one zero show astigmatism; said after the sets.
  if (sheetRun) {
    const DiameterAstigmatism astigmatism = EstimateAstigmatism(state, sets, request.seed);
    for (const std::string& line : AstigmatismLines(astigmatism)) ConsoleWriteLine(line);
    if (results && astigmatism.asked) results->astigmatism = astigmatism;
  }
  // A sheet in inches gets its zones in inches beside mm.
  const ExtReal inchMm = sheetRun && sets.unitMm != 1.0L ? sets.unitMm : 0.0L;
  const bool targetShown = !target || PrintTargetReport(*target, inchMm);
  if (showQuoted && quoted) PrintQuotedFigures(*quoted, state);
  const std::optional<ConfidenceSummary> confidence = statement.Show(showQuoted);
  if (results) {
    // Trials that mostly failed give no interval in any export either.
    if (confidence && IntervalsMeanNothing(*confidence)) {
      results->noConfidence = NoStatementReason(*confidence);
    } else if (confidence) {
      AttachConfidence(*results, *confidence);
    }
    if (results->quoted && results->confidence) {
      results->quoted->withinNoise = results->confidence->withinNoiseFloor;
    }
    WriteExports(InOutputDirectory(options), *results);
  }
  if (options.images.Any()) WriteImageFiles(options.images.directory, pictures);
  outputSet.Complete();
  Report(findings, diagnostics);
  return targetShown ? 0 : 1;
}

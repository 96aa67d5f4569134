// The phases of a run up to the far field, with sinks that write nothing.
#include "support/example_results.h"

#include <memory>

#include "input/measurement_reader.h"
#include "optics/evaluate_mirror.h"
#include "optics/far_field.h"
#include "optics/row_sinks.h"
#include "optics/target_conic.h"
#include "optics/target_correction.h"
#include "reduction/reduce_measurement.h"
#include "results/result_recorder.h"
#include "results/target_results.h"
#include "runtime/fatal_message.h"
#include "runtime/text_file_reader.h"

namespace {

// Discards the far-field rows; Evaluate reads them back from the recorder instead.
class NullFarFieldSink final : public FarFieldSink {
 public:
  void BeginFarFieldSection() override {}
  void WriteFarFieldRow(ExtReal, ExtReal, ExtReal, ExtReal, bool) override {}
  void EndSection() override {}
};

}  // namespace

namespace {

// Keeps the reduced state beside its results, because a target conic is evaluated from that state
// afterwards.
struct Evaluated {
  std::unique_ptr<ReductionState> state;
  RunResults results;
};

// Each phase works on the state left by the one before: read, reduce, evaluate the mirror, then
// the far field. The results are collected last, once the recorder holds both sets of rows.
Evaluated Evaluate(const std::string& path) {
  auto state = std::make_unique<ReductionState>();
  std::unique_ptr<TextFileReader> file = TextFileReader::Open(path);
  if (!file) throw FatalMessage(path + " not found.");
  ReadMeasurementFile(*file, *state);
  ReduceMeasurement(*state);
  NullSurfaceRowSink nullSurface;
  NullFarFieldSink nullFarField;
  ResultRecorder recorder(nullSurface, nullFarField);
  EvaluateMirror(*state, recorder);
  WriteFarFieldSection(*state, recorder);
  // Constant run details keep the results independent of the clock.
  RunResults results = CollectRunResults(*state, recorder.surfaceRows(), recorder.farFieldRows(),
                                         {"test run", "2000-01-01 00:00:00 UTC", "test", {}});
  return {std::move(state), std::move(results)};
}

}  // namespace

RunResults ResultsOfMeasurementFile(const std::string& path) { return Evaluate(path).results; }

// Runs the plain evaluation first, then adds the target's figures to the same results.
RunResults ResultsOfMeasurementFile(const std::string& path, ExtReal targetConic) {
  Evaluated run = Evaluate(path);
  const TargetEvaluation target = EvaluateTarget(*run.state, targetConic);
  // Stops before the correction is computed, so an unconverged fit cannot reach the results as
  // numbers.
  if (target.fit.status != ConicFitStatus::converged) throw FatalMessage("target not fitted");
  const TargetCorrection correction = CorrectionAgainstTarget(*run.state, target);
  AttachTarget(run.results, *run.state, target, correction);
  return run.results;
}

// The checks of a run's outputs against each other and against its inputs.
#include "runtime/output_set.h"

#include <cstddef>

#include "runtime/file_identity.h"
#include "runtime/safe_output_file.h"

namespace {

// Where just one of the two exists they differ, whatever their paths; volume and index are
// compared only when both exist.
bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists != b.exists) return false;
  if (a.exists) return a.volume == b.volume && a.index == b.index;
  return a.normalised == b.normalised;
}

std::string Named(const NamedFile& file) { return file.role + " " + file.path; }

// Why this one output cannot be written, or "".
std::string WritableFault(const NamedFile& output) {
  const std::string fault = OutputPathFault(output.path);
  return fault.empty() ? "" : Named(output) + ": " + fault;
}

}  // namespace

// Returns the first fault in the order of `outputs`; for each output a collision is reported ahead
// of a fault of its own path.
std::string OutputSetFault(const std::vector<NamedFile>& outputs,
                           const std::vector<NamedFile>& inputs) {
  std::vector<FileIdentity> inputIds;
  for (const NamedFile& input : inputs) inputIds.push_back(IdentifyFile(input.path));
  std::vector<FileIdentity> outputIds;
  for (const NamedFile& output : outputs) {
    const FileIdentity id = IdentifyFile(output.path);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (SameFile(id, inputIds[i]))
        return Named(output) + ": the same file as " + Named(inputs[i]);
    }
    // `outputIds` holds only the outputs already passed, so none meets itself: for A, B, A the
    // third is reported against `outputs[0]`.
    for (std::size_t i = 0; i < outputIds.size(); ++i) {
      if (SameFile(id, outputIds[i])) {
        return Named(output) + ": the same file as " + Named(outputs[i]);
      }
    }
    const std::string fault = WritableFault(output);
    if (!fault.empty()) return fault;
    outputIds.push_back(id);
  }
  return "";
}

// The object has no fields; the hold lives behind the free functions, so sets alive together would
// share it.
OutputSet::OutputSet(int count) { HoldOutputs(count); }

// Runs after Complete too, when the held outputs have already been released.
OutputSet::~OutputSet() { DiscardHeldOutputs(); }

void OutputSet::Complete() { ReleaseHeldOutputs(); }

// The run from the command line to the end: every phase in its fixed order.
#pragma once

#include <string>
#include <vector>

#include "driver/options.h"
#include "model/reduction_state.h"
#include "optics/surface_row.h"
#include "output/plot_file.h"
#include "output/run_results.h"
#include "platform/worker_pool.h"

// The rows of the surface table and the far field of a run, as written.
struct EvaluatedRows {
  std::vector<SurfaceRow> surface;
  std::vector<FarFieldRow> farField;
};

// Creates the plot file at `path` (MIRROR.GGP in the current directory by
// default) and writes it in one pass while the surface pass and the far field
// produce its rows (forming the pupil integrals between them); closes it. The
// far field's steps are computed by the threads of `pool`. Returns the rows,
// for the exports. Needs the reduction done.
EvaluatedRows EvaluateIntoPlotFile(ReductionState& state, WorkerPool& pool,
                                   const std::string& path = kPlotFileName);

// Runs steps 2 onward for the options of the command line (the Bessel tables
// are built before): a run needs exactly one file, else the usage line. With
// --classic there is no run: WriteClassicFile.
// Returns the exit status of a complete run: 0, or 1 when a target conic
// could not be fitted (its line printed after the summary); the program's own
// fatal messages arrive as FatalMessage, each after its remark on standard
// error.
int RunSequence(const RunOptions& options, ReductionState& state);

// The run of one measurement file after the command line: reading, reduction,
// the plot file, the summary and the plot, the blocks after the summary, and
// then the exports asked for, written from the results gathered right after
// the plot file (with the confidence statement when the run makes one). A
// JSON document for standard output moves the console to standard error
// before anything is printed. Remarks about the file (warnings, notes, the
// plausibility of the readings and, last of all, of the results) go to
// standard error as FILE:LINE: warning: ...; none of them changes standard
// output.
int RunMeasurement(const std::string& path, const RunOptions& options, ReductionState& state);

// --classic: writes the classic measurement file of the sheet at `path` (its
// combined readings, every number in the digits that read back to the same
// value) to standard output, line by line with CR LF, and returns 0. A run of
// that file prints the sheet run's transcript up to the end of the final
// summary and writes the same MIRROR.GGP. Faults of the sheet arrive as
// SheetError, a sheet that cannot be opened as FatalMessage.
int WriteClassicFile(const std::string& path);

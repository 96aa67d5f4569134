// The run from the command line to the end: every phase in its fixed order.
#pragma once

#include <string>
#include <vector>

#include "driver/run_exports.h"
#include "model/reduction_state.h"
#include "optics/surface_row.h"
#include "output/run_results.h"
#include "platform/worker_pool.h"

// The rows of the surface table and the far field of a run, as written.
struct EvaluatedRows {
  std::vector<SurfaceRow> surface;
  std::vector<FarFieldRow> farField;
};

// Creates MIRROR.GGP in the current directory and writes it in one pass while
// the surface pass and the far field produce its rows (forming the pupil
// integrals between them); closes it. The far field's steps are computed by
// the threads of `pool`. Returns the rows, for the exports. Needs the
// reduction done.
EvaluatedRows EvaluateIntoPlotFile(ReductionState& state, WorkerPool& pool);

// Runs steps 2 onward for the arguments after the program name (the Bessel
// tables are built before). Returns the exit status of a complete run: 0, or 1
// when a target conic could not be fitted (its line printed after the
// summary); the program's own fatal messages arrive as FatalMessage.
int RunSequence(int argumentCount, char** arguments, ReductionState& state);

// The run of one measurement file after the command line: reading, reduction,
// the plot file, the summary and the plot, the blocks after the summary, and
// then the exports asked for, written from the results gathered right after
// the plot file (with the confidence statement when the run makes one). A
// JSON document for standard output moves the console to standard error
// before anything is printed.
int RunMeasurement(const std::string& path, const ExportPaths& exports, ReductionState& state);

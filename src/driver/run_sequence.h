// The run from the command line to the end: every phase in its fixed order.
#pragma once

#include <string>

#include "driver/options.h"
#include "model/reduction_state.h"
#include "output/plot_file.h"
#include "platform/worker_pool.h"

// Creates the plot file at `path` (MIRROR.GGP in the current directory by
// default) and writes it in one pass while the surface pass and the far field
// produce its rows (forming the pupil integrals between them); closes it. The
// far field's steps are computed by the threads of `pool`. Needs the
// reduction done.
void EvaluateIntoPlotFile(ReductionState& state, WorkerPool& pool,
                          const std::string& path = kPlotFileName);

// Runs steps 2 onward for the options of the command line (the Bessel tables
// are built before). Returns the exit status of a complete run; the program's
// own fatal messages arrive as FatalMessage, each after its remark on standard
// error. Remarks about the file (warnings, notes, the plausibility of the
// readings and, after the final summary, of the results) go to standard error
// as FILE:LINE: warning: ...; none of them changes standard output.
int RunSequence(const RunOptions& options, ReductionState& state);

// The run from the command line to the end: every phase in its fixed order.
#pragma once

#include "model/reduction_state.h"
#include "platform/worker_pool.h"

// Creates MIRROR.GGP in the current directory and writes it in one pass while
// the surface pass and the far field produce its rows (forming the pupil
// integrals between them); closes it. The far field's steps are computed by
// the threads of `pool`. Needs the reduction done.
void EvaluateIntoPlotFile(ReductionState& state, WorkerPool& pool);

// Runs steps 2 onward for the arguments after the program name (the Bessel
// tables are built before). Returns the exit status of a complete run; the
// program's own fatal messages arrive as FatalMessage.
int RunSequence(int argumentCount, char** arguments, ReductionState& state);

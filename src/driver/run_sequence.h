// The run from the command line to the end: every phase in its fixed order,
// with the files the run writes and its waits for Enter.
#pragma once

#include "model/reduction_state.h"
#include "platform/worker_pool.h"

// Creates MIRROR.GGP in the current directory and writes it in one pass while
// the evaluation (EvaluateMirror, which also forms the pupil integrals, the
// peak-to-valley error and the Strehl ratio) and the far field produce its
// rows; closes it. The far field's steps are computed by the threads of
// `pool`. Needs the reduction done.
void EvaluateIntoPlotFile(ReductionState& state, WorkerPool& pool);

// Draws the deviation plot (DrawDeviationPlot) and presents it: saves it as
// MIRROR.PNG (kPictureFileName) in the current directory, then shows it in a
// window titled DeviationPlotCaption where a display is available, whose wait
// ends when the user is done with it, or else writes "Deviation plot saved as
// MIRROR.PNG." on the console and waits for Enter there (PresentRaster).
// Nothing else is written to the console; the record is not changed.
void ShowDeviationPlot(const ReductionState& state);

// Runs steps 2 onward for the arguments after the program name (the Bessel
// tables are built before). Returns the exit status of a complete run; the
// program's own fatal messages arrive as FatalMessage, runtime errors as
// RuntimeFailure (or std::bad_alloc for heap exhaustion). `state` must be
// fresh; it is read into and reduced.
int RunSequence(int argumentCount, char** arguments, ReductionState& state);

// The run from the command line to the end: every phase in its fixed order.
#pragma once

#include "driver/reduction_state.h"

// Runs steps 2 onward for the arguments after the program name (the Bessel
// tables are built before). Returns the exit status of a complete run; the
// program's own fatal messages arrive as FatalMessage.
int RunSequence(int argumentCount, char** arguments, ReductionState& state);

// The MTF of a run as the exports give it: against the best-fit parabola (the
// surface error of the evaluated record), at s = 0, 0.02, ..., 1, with the
// contrast lost at s = 0.2 and 0.5.
#pragma once

#include "model/reduction_state.h"
#include "output/run_results.h"

// Sets results.mtf, contrastLoss02 and contrastLoss05 from the record's
// radial grid and surface error (after the surface pass).
void AttachMtf(RunResults& results, const ReductionState& state);

// The error that the reduction itself makes on a known surface: the exact
// readings of a conic at the zones of the run, reduced as the measurement was,
// give a profile that differs from the conic by the method's own error (the
// readings are joined by straight lines between zones).
#pragma once

#include "model/reduction_state.h"
#include "numerics/indexed_array.h"
#include "optics/conic_profile_fit.h"

// The conic's readings at zoneRadius[1..zoneCount] in the test set-up of the
// state (ExpectedReadings, with the conic placed at height 0 at innerRadius,
// as the reduction places every surface), reduced (ReduceMeasurement) on a
// fresh record as the measurement was; returned is that profile minus the conic's
// height, on the grid of the state, [0..profileLast]. The state's own records
// are only read. The reading fits of the fresh record have the matrix of the
// state's, which depends on the zones only, so they succeed where the state's
// did.
RealArray0 ReductionErrorOfConic(const ReductionState& state, const ConicProfile& conic);

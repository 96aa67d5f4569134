// What a measurement must satisfy beyond its syntax before it can be reduced:
// a usable radial grid within the program's capacity, and every zone inside the
// range of the reading fits.
#pragma once

#include "input/measurement_reader.h"
#include "model/reduction_state.h"
#include "runtime/diagnostics.h"

// Throws FatalMessage with an "Input error:" line when the mirror diameter is
// not above 0, the inner diameter is negative or not below the mirror diameter,
// the mirror is larger than the grid's capacity, or a zone lies 1 mm or more
// beyond the edge (outside the knots of the reading fits). Before it, one
// error remark to `diagnostics` on the line of the diameters or of the zone
// (from `lines`; a zone without a line there is named by the file alone) with
// the values concerned and what to check.
void CheckReductionLimits(const ReductionState& state, const MeasurementLines& lines,
                          Diagnostics& diagnostics);

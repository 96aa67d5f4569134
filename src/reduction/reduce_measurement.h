// The reduction of one measurement to a surface profile, the best-fit parabola
// and the conic fit: the one entry point of the reduction, re-entrant, for the
// program's run and for any number of reductions in one process.
#pragma once

#include <string_view>

#include "model/reduction_state.h"
#include "runtime/masked_computation.h"

// Reduces the measurement in the input group of `state`, a record that has
// not been reduced before (as the measurement reader leaves it, or as
// MeasurementOf makes it): PrepareReadingFits, FitTestReadings,
// IntegrateSurface, FitParabola and FitConic, in that order. Sets `reduced`
// and writes the reading fits, the profile, the fit results and the numerics
// workspace; reads only the input group. Everything it changes is in `state`,
// so reductions of different records may run at the same time in different
// threads, each giving exactly the bits it gives alone.
//
// A measurement that MeasurementFault finds unusable throws FatalMessage with
// that line (the program's reader and reduction limits refuse such files
// before, so a run of the program never meets it). A reading fit that does not
// factorise throws FatalMessage(kFitFailureLine); floating-point faults trap as
// the caller's traps are set.
//
// A record that was reduced before is a programmer's error, caught in every
// build: the process aborts with a line on standard error (a second
// integration would go on from the end of the first and give a wrong profile).
void ReduceMeasurement(ReductionState& state);

// Why the input group of `state` cannot be reduced without reading or writing
// outside its arrays, or "" when it can: fewer than 2 or more than kMaxZones
// zones, zone arrays shorter than zoneCount, a mirror radius not above 0 or
// above kMaxOuterRadius, an inner radius negative or not below the mirror
// radius, zone radii not strictly increasing from above 0, or a zone 1 mm or
// more beyond the edge (outside the reading fits' knots). A value that is not
// a number fails its comparison and is refused with it.
std::string_view MeasurementFault(const ReductionState& state);

// ReduceMeasurement with the floating-point traps masked (RunWithTrapsMasked):
// a reduction that would end the program's run comes back as a failed outcome
// instead (an unusable measurement or a fit that does not factorise as
// fatalMessage, a division by zero, an overflow or an invalid operation as
// floatingPointFault), and so does a focal length, curvature radius, RMS
// deviation or conic fit that is not finite (nonFiniteResult). A success has
// the bits of ReduceMeasurement with the traps enabled. After a failure the
// record holds whatever the reduction had written and is spent.
ComputationOutcome TryReduceMeasurement(ReductionState& state);

// The evaluation of a reduced mirror without the far field: surface error,
// pupil integrals, peak-to-valley error and Strehl ratio. It writes no file;
// the rows go to a sink, which may keep nothing.
#pragma once

#include "model/reduction_state.h"
#include "optics/row_sinks.h"
#include "runtime/masked_computation.h"

// EvaluateSurface(state, sink) (its section opened, every row, its end), then
// FormPupilIntegrals, peakToValley = errorMax - errorMin (mm) and strehlRatio
// = StrehlRatio(state). Needs a reduced record (ReduceMeasurement); reads what
// the surface pass and the pupil integrals read, and writes what they write
// besides the two figures. May be run again on the same record, with the same
// result. Floating-point faults trap as the caller's traps are set.
void EvaluateMirror(ReductionState& state, SurfaceRowSink& sink);

// ReduceMeasurement and EvaluateMirror, rows to a NullSurfaceRowSink, as one
// computation with the traps masked: what one of many reductions in a process
// runs (TryReduceMeasurement tells how a failure comes back). An evaluation
// whose profile, surface error, peak-to-valley error or Strehl ratio is not
// finite is a nonFiniteResult. `state` must not have been reduced before.
ComputationOutcome TryReduceAndEvaluate(ReductionState& state);

// TryReduceAndEvaluate for a reduction of which only the figures of the fits,
// the surface error and its peak-to-valley are read (the noise floor's
// trials): the surface pass without the pupil (EvaluateSurfaceError), no pupil
// integrals, and strehlRatio left NaN. On a record whose mirror (outerRadius,
// innerRadius) has had an evaluation without a fault, it fails exactly where
// TryReduceAndEvaluate fails: with every pupil phase finite the pupil terms
// are bounded by the radii and raise no fault, and the Strehl ratio's factor
// depends on the radii alone; a phase that is not finite is a
// floatingPointFault here as its cosine makes it one there.
ComputationOutcome TryReduceAndEvaluateSurfaceError(ReductionState& state);

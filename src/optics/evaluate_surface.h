// The pass over the radial grid that compares the measured surface with the
// best-fit parabola: surface error, pupil samples, error extremes, and one
// surface-table row per sample off the axis.
#pragma once

#include "model/optical_units.h"
#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "optics/row_sinks.h"

// Opens the sink's section (BeginSurfaceSection); then for i = 0..M
// (M = profileLast), in increasing order, with y = profileR[i]:
// the parabola height hp = parabolaC2 y^2 + parabolaC0 and slope
// m = 2 parabolaC2 y; the error e = profileZ[i] - hp into surfaceError[i];
// pupilCos[i] = cos(K e) y and pupilSin[i] = sin(K e) y; the extremes
// errorMax and errorMin, which start at 0 so that they never fall below or rise
// above 0; the fitted readings, SplineValue's values read by ReadingFitWalk
// (knife-edge: capX fit in r; caustic: capX fit in r^2 and capY fit in r^3;
// poor man's: capX fit in r^2), left out for a sink that wants no rows.
// Every sample except one at y = 0 (the vertex of a mirror without a hole,
// where the reflected ray has no lateral direction) then yields a row,
// handed to the sink at once: y, profileZ[i], the capX fit minus R
// (curvatureRadius), the capY fit (0 for the tests without one), the
// parabola's readings (ParabolaReadings) and e in nm, unless the sink wants
// no rows; after the last sample the sink's EndSurfaceSection. Without rows
// the parabola's readings are still formed for their faults, except where
// they are a copy of hp and can raise none (ParabolaReadingsAreCopies, the
// grid reaching 2 mm).
//
// Sizes surfaceError, pupilCos and pupilSin to M + 1 and writes them, errorMax
// and errorMin. Reads the grid, the profile, the parabola, curvatureRadius, the
// test set-up and the reading fits. Needs M >= 1 and parabolaC2 != 0.
void EvaluateSurface(ReductionState& state, SurfaceRowSink& sink);

// EvaluateSurface's surface error alone, for a reduction of which nothing else
// is read: surfaceError, errorMax and errorMin bit for bit as EvaluateSurface
// writes them, and the parabola's readings formed (or left out) as it forms
// them without rows (their faults are their own), but no pupil samples (pupilCos and pupilSin are
// sized and left at 0), no fitted readings and no rows. Returns false if a pupil phase K e is not
// finite: the one sample whose pupil terms would raise a fault (the cosine of an infinite phase)
// that this pass leaves out.
bool EvaluateSurfaceError(ReductionState& state);

// The two steps every pass that measures the surface against a reference
// shares, writing the evaluation `against` (the record's own for the best-fit
// parabola, a SurfaceEvaluation's for any other reference) on the grid of
// `grid`: StartSurfaceError sizes surfaceError, pupilCos and pupilSin to
// profileLast + 1 and sets errorMax and errorMin to 0; SetSurfaceErrorSample
// stores the error e (mm) at grid point i, its pupil samples cos(K e) y and
// sin(K e) y, y = profileR[i], and widens the extremes.
void StartSurfaceError(const Profile& grid, Evaluation& against);
void SetSurfaceErrorSample(const Profile& grid, Evaluation& against, int i, ExtReal e);

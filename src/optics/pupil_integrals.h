// The integrals over the annulus of the two pupil sample series, from which the
// Strehl ratio and the centre of the far-field pattern follow.
#pragma once

#include "model/reduction_state.h"

// pupilCosSum := PupilQuadrature(pupilCos), pupilSinSum :=
// PupilQuadrature(pupilSin): the integrals of cos(K e(y)) y dy and
// sin(K e(y)) y dy over b <= y <= a. Reads profileLast, profileR, pupilCos and
// pupilSin (filled by EvaluateSurface); writes pupilCosSum and pupilSinSum.
void FormPupilIntegrals(ReductionState& state);

// The same for the evaluation `against` a reference on the grid and annulus of
// `grid`: reads its pupil samples, writes its two integrals.
void FormPupilIntegrals(const ReductionState& grid, Evaluation& against);

// The pupil integrals of the surface pass's samples.
#include "optics/pupil_integrals.h"

#include "optics/pupil_quadrature.h"

void FormPupilIntegrals(const ReductionState& grid, Evaluation& against) {
  against.pupilCosSum = PupilQuadrature(grid, against.pupilCos);
  against.pupilSinSum = PupilQuadrature(grid, against.pupilSin);
}

void FormPupilIntegrals(ReductionState& state) { FormPupilIntegrals(state, state); }

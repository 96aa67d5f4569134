// The pupil integrals of the surface pass's samples.
#include "optics/pupil_integrals.h"

#include "optics/pupil_quadrature.h"

void FormPupilIntegrals(ReductionState& state) {
  state.pupilCosSum = PupilQuadrature(state, state.pupilCos);
  state.pupilSinSum = PupilQuadrature(state, state.pupilSin);
}

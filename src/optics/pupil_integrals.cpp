// The pupil integrals of the surface pass's samples.
#include "optics/pupil_integrals.h"

#include <array>

#include "optics/pupil_quadrature.h"

void FormPupilIntegrals(const ReductionState& grid, Evaluation& against) {
  // Both series in one pass over the grid, each summed bit for bit as
  // PupilQuadrature sums it alone. Finite samples are bounded by the radius,
  // and sums of them raise no fault; quiet NaNs raise none either: taking the
  // two series side by side moves no fault.
  const ConstRealView0 cosines = against.pupilCos;
  const ConstRealView0 sines = against.pupilSin;
  const std::array<ExtReal, 2> sums = PupilRule<2>(grid, [&](int i) {
    return std::array<ExtReal, 2>{cosines[i], sines[i]};
  });
  against.pupilCosSum = sums[0];
  against.pupilSinSum = sums[1];
}

void FormPupilIntegrals(ReductionState& state) { FormPupilIntegrals(state, state); }

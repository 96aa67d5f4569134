// The composite Simpson and trapezoid rule over the radial grid.
#include "optics/pupil_quadrature.h"

ExtReal PupilQuadrature(const ReductionState& state, ConstRealView0 f) {
  return PupilRule<1>(state, [f](int i) { return std::array<ExtReal, 1>{f[i]}; })[0];
}

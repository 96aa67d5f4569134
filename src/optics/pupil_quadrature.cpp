// The composite Simpson and trapezoid rule over the radial grid.
#include "optics/pupil_quadrature.h"

ExtReal PupilQuadrature(const ReductionState& state, ConstRealView0 f) {
  return PupilRule<1>(state, [f](int i) { return std::array<ExtReal, 1>{f[i]}; })[0];
}

// Neighbouring parts of the rule share a grid point, so weights accumulate: M = 4 with last step h
// gives 1/3, 4/3, 1/3 + 1/2, 1/2 + h/2, h/2.
RealArray0 PupilWeights(const ReductionState& state) {
  const int m = state.profileLast;
  const int w = m - 1;
  const int p = w - w % 2;
  RealArray0 weight(m + 1, 0.0L);
  if (p > 0) {
    weight[0] += 1.0L / 3.0L;
    for (int i = 1; i < p; ++i) weight[i] += (i % 2 != 0 ? 4.0L : 2.0L) / 3.0L;
    weight[p] += 1.0L / 3.0L;
  }
  if (w % 2 != 0) {
    weight[p] += 0.5L;
    weight[p + 1] += 0.5L;
  }
  // For M = 1 there are no whole steps, and this trapezoid alone sets both weights.
  const ExtReal halfLastStep = (state.profileR[m] - state.profileR[m - 1]) / 2.0L;
  weight[m - 1] += halfLastStep;
  weight[m] += halfLastStep;
  return weight;
}

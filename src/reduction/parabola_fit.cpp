// The area-weighted best-fit parabola and the RMS deviation of the profile
// from it, in closed form from the integrated moments.
#include "reduction/parabola_fit.h"

#include <cmath>
#include <cstdint>

#include "numerics/cholesky.h"

void FitParabola(ReductionState& state) {
  const ExtReal a2 = state.outerRadius * state.outerRadius;
  const ExtReal b2 = state.innerRadius * state.innerRadius;
  // The integrals of r, r^3 and r^5 over [b, a]: the area weight r dr times
  // the products of the basis functions 1 and r^2.
  const ExtReal p1 = (a2 - b2) * 0.5L;
  const ExtReal p3 = (a2 * a2 - b2 * b2) * 0.25L;
  const ExtReal p5 = (a2 * a2 * a2 - b2 * b2 * b2) / 6.0L;
  const ExtReal s1 = state.odeYNext[3];
  const ExtReal s3 = state.odeYNext[5];
  const ExtReal szz = state.odeYNext[7];

  FixedArray<ExtReal, 4> matrix;
  matrix[1] = p1;
  matrix[2] = p3;
  matrix[3] = p3;
  matrix[4] = p5;
  FixedArray<ExtReal, 2> solution;
  solution[1] = s1;
  solution[2] = s3;
  state.numerics.SolverOrder = 2;
  // With b < a the matrix is positive definite.
  std::int16_t failRow = 0;
  CholeskyFactor(state.numerics, matrix, failRow);
  CholeskySolve(state.numerics, matrix, solution);
  const ExtReal c0 = solution[1];
  const ExtReal c2 = solution[2];
  state.parabolaC0 = c0;
  state.parabolaC2 = c2;

  // At the least-squares solution the weighted squared residual reduces to
  // the integral of z^2 r minus the quadratic form of the fitted coefficients;
  // cancellation can leave it slightly negative, hence the absolute value.
  const ExtReal e = szz - c0 * c0 * p1 - 2.0L * p3 * c0 * c2 - c2 * c2 * p5;
  state.rmsDeviation = std::sqrt(std::fabs(e) / p1);
  state.focalLength = 0.25L / c2;
  state.curvatureRadius = state.focalLength * 2.0L;
}

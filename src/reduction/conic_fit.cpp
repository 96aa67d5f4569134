// The geometric conic fit from the integrated moments: the profile fitted by
// d0 + d1 r^2 + d2 r^4, whose coefficients are those of a conic's expansion.
#include "reduction/conic_fit.h"

#include <cstdint>

#include "numerics/cholesky.h"

void FitConic(ReductionState& state) {
  const ExtReal a = state.outerRadius;
  const ExtReal b = state.innerRadius;
  // Odd powers by repeated multiplication with the square.
  const ExtReal a2 = a * a;
  const ExtReal a3 = a2 * a;
  const ExtReal a5 = a2 * a3;
  const ExtReal a7 = a2 * a5;
  const ExtReal a9 = a2 * a7;
  const ExtReal b2 = b * b;
  const ExtReal b3 = b2 * b;
  const ExtReal b5 = b2 * b3;
  const ExtReal b7 = b2 * b5;
  const ExtReal b9 = b2 * b7;
  // The integrals of r^0, r^2, ..., r^8 over [b, a] with the plain weight dr.
  const ExtReal q0 = a - b;
  const ExtReal q2 = (a3 - b3) / 3.0L;
  const ExtReal q4 = (a5 - b5) * 0.2L;
  const ExtReal q6 = (a7 - b7) / 7.0L;
  const ExtReal q8 = (a9 - b9) / 9.0L;

  FixedArray<ExtReal, 9> matrix;
  matrix[1] = q0;
  matrix[2] = q2;
  matrix[3] = q4;
  matrix[4] = q2;
  matrix[5] = q4;
  matrix[6] = q6;
  matrix[7] = q4;
  matrix[8] = q6;
  matrix[9] = q8;
  FixedArray<ExtReal, 3> solution;
  solution[1] = state.odeYNext[2];
  solution[2] = state.odeYNext[4];
  solution[3] = state.odeYNext[6];
  state.numerics.SolverOrder = 3;
  // With b < a the matrix is positive definite.
  std::int16_t failRow = 0;
  CholeskyFactor(state.numerics, matrix, failRow);
  CholeskySolve(state.numerics, matrix, solution);
  const ExtReal d1 = solution[2];
  const ExtReal d2 = solution[3];

  // z = r^2/(2R) + (1 + K) r^4/(8 R^3) + ...: d1 = 1/(2R) and
  // d2 / d1^3 = 1 + K.
  const ExtReal t = 1.0L / d1;
  state.conicR = t * 0.5L;
  state.conicB = t * t * t * d2 - 1.0L;
}

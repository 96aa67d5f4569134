// Right-looking Cholesky factorisation, one row of U at a time, and the two
// triangular substitutions.
#include "numerics/cholesky.h"

#include <cmath>

int MatrixIndex(const NumericsWorkspace& ws, int row, int col) {
  return (row - 1) * ws.SolverOrder + col;
}

void CholeskyFactor(NumericsWorkspace& ws, SpdMatrix a, std::int16_t& failRow) {
  const int n = ws.SolverOrder;
  failRow = 0;
  if (n < 1) return;
  for (int i = 1; i <= n; ++i) {
    const ExtReal d = a[MatrixIndex(ws, i, i)];
    // Any positive pivot is accepted. The quiet comparison also turns a NaN
    // pivot into a failure without raising the invalid-operation trap.
    if (!std::isgreater(d, 0.0L)) {
      failRow = static_cast<std::int16_t>(i);
      return;
    }
    const ExtReal s = std::sqrt(d);
    a[MatrixIndex(ws, i, i)] = s;
    for (int j = i + 1; j <= n; ++j) {
      // Row j is updated with the undivided a(i,j) and a(i,k): the product of
      // the two is formed first and divided by the pivot d once, which is the
      // same as the product of the two scaled elements of U.
      for (int k = j; k <= n; ++k) {
        const ExtReal product = a[MatrixIndex(ws, i, k)] * a[MatrixIndex(ws, i, j)];
        a[MatrixIndex(ws, j, k)] = a[MatrixIndex(ws, j, k)] - product / d;
      }
      a[MatrixIndex(ws, i, j)] = a[MatrixIndex(ws, i, j)] / s;
    }
  }
}

void CholeskySolve(const NumericsWorkspace& ws, IndexedView<const ExtReal, 1> a, RealView1 b) {
  const int n = ws.SolverOrder;
  // U'y = b: column i of U above the diagonal.
  for (int i = 1; i <= n; ++i) {
    ExtReal t = b[i];
    for (int j = 1; j <= i - 1; ++j) t = t - a[MatrixIndex(ws, j, i)] * b[j];
    b[i] = t / a[MatrixIndex(ws, i, i)];
  }
  // U x = y: row i of U right of the diagonal.
  for (int i = n; i >= 1; --i) {
    ExtReal t = b[i];
    for (int j = i + 1; j <= n; ++j) t = t - a[MatrixIndex(ws, i, j)] * b[j];
    b[i] = t / a[MatrixIndex(ws, i, i)];
  }
}

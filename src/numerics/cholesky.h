// In-place Cholesky factorisation A = U'U of a symmetric positive-definite
// matrix held in its upper triangle, with forward and back substitution.
#pragma once

#include <cstdint>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "numerics/workspace.h"

// The order n of the matrix is ws.SolverOrder, which the caller assigns right
// before its factorisation and solves; it never relies on a value left there
// by another computation.

// An n x n matrix stored flat, row after row, element (row, col) at
// MatrixIndex(row, col); the storage is the caller's and holds at least n*n
// values.
using SpdMatrix = RealView1;

// Position (row - 1) * SolverOrder + col of element (row, col).
int MatrixIndex(const NumericsWorkspace& ws, int row, int col);

// Factorises A = U'U in place, A being the symmetric matrix given by the upper
// triangle of a (col >= row); afterwards that triangle holds U with U(i,i) > 0.
// The strict lower triangle is neither read nor written. failRow 0 means
// success; otherwise it is the first row i whose pivot was not greater than 0
// (zero, negative or not a number; no tolerance) and the factorisation stopped
// there: rows 1..i-1 hold U, the rest intermediate values. n < 1 succeeds and
// touches nothing.
void CholeskyFactor(NumericsWorkspace& ws, SpdMatrix a, std::int16_t& failRow);

// Overwrites b[1..n] with the solution of A x = b, a holding the factor of a
// successful CholeskyFactor with the same SolverOrder (read only). Any number
// of solves may follow one factorisation. n < 1 changes nothing. After a
// failed factorisation a solve is meaningless and may divide by zero.
void CholeskySolve(const NumericsWorkspace& ws, IndexedView<const ExtReal, 1> a, RealView1 b);

// In-place Cholesky factorisation A = U'U of a symmetric positive-definite
// matrix held in its upper triangle, with forward and back substitution.
#pragma once

#include <cstdint>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// Module state.
// SolverOrder: the order n of the matrix; no meaningful start value. Every
// caller assigns it right before its factorisation and solves; CholeskyFactor,
// CholeskySolve and MatrixIndex read it.
extern std::int16_t SolverOrder;

// A row-major n x n matrix, element (row, col) at MatrixIndex(row, col).
using SpdMatrix = RealView1;

// Position (row - 1) * SolverOrder + col of element (row, col).
int MatrixIndex(int row, int col);

// Factorises the upper triangle of a in place. failRow 0 on success, otherwise
// the row whose pivot was not positive; the factorisation stops there. The
// strict lower triangle is never read or written.
void CholeskyFactor(SpdMatrix a, std::int16_t& failRow);

// Overwrites b[1..n] with the solution of A x = b, a being factorised.
void CholeskySolve(IndexedView<const ExtReal, 1> a, RealView1 b);

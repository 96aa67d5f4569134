// What the numerical routines carry from one call to the next. It belongs to
// the computation that makes the calls (one per reduction, one per thread of
// the far field), never to the program, so computations running side by side
// in several threads cannot disturb each other.
#pragma once

#include <cstdint>

#include "numerics/ext_real.h"

struct NumericsWorkspace {
  // Where the next knot-interval search begins; written and read by
  // FindKnotInterval only. A hint, no result depends on it.
  std::int16_t lastInterval = 1;
  // The order n of the matrix being factorised and solved; every caller
  // assigns it right before its factorisation. Read by CholeskyFactor,
  // CholeskySolve and MatrixIndex.
  std::int16_t SolverOrder = 0;
  // The end abscissa of the latest Runge-Kutta step; written by every OdeStep
  // that steps, read by a step whose restart flag is clear.
  ExtReal lastStepEnd = 0.0L;
};

// One classical fourth-order Runge-Kutta step of a system of first-order
// equations, with a restart flag and a remembered end point for marching.
#pragma once

#include <cstdint>
#include <functional>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "numerics/workspace.h"

// Largest number of equations that the work arrays of OdeStep hold.
inline constexpr int kMaxEquations = 20;

// Right-hand side: given x and the state y[1..n], fills dydx[1..n] with y'.
// It is not told n; it knows its own system. OdeStep hands it views of exactly
// n values, so in checked builds touching an element beyond n stops at once.
using OdeRhs = std::function<void(ExtReal x, ConstRealView1 y, RealView1 dydx)>;

// One step from x to xEnd of the n equations (y and yOut hold at least n
// values). With restart set the step starts from x and y as passed, which it
// leaves unchanged; with restart clear it first sets x = ws.lastStepEnd and
// y[1..n] = yOut[1..n], the end and result of the previous step. The state at
// xEnd goes to yOut[1..n]; then restart is clear and ws.lastStepEnd = xEnd.
// One workspace serves one march at a time: the steps of a march use the same
// workspace, with no step of another march in between.
// rhs is called exactly four times, at x, at the midpoint x + h/2 (twice, one
// value formed once) and at xEnd itself; h = xEnd - x may be zero or negative.
// Marching: set restart, x, y and xEnd, call; then for every further step only
// assign the next xEnd and call again, reading the state from yOut.
// Open case: n outside 0..kMaxEquations does not fit the work arrays; the call
// is refused and changes nothing (rhs is not called, restart, x, y, yOut and
// ws.lastStepEnd keep their values).
void OdeStep(NumericsWorkspace& ws, const OdeRhs& rhs, bool& restart, ExtReal& x, ExtReal xEnd,
             RealView1 y, RealView1 yOut, std::int16_t n);

// OdeStep with a right-hand side of any type callable as rhs(x, y, dydx),
// called directly rather than through std::function, so that a march whose
// right-hand side is cheap does not pay for the indirection (or whose
// right-hand side keeps state of its own between calls, such as a knot
// interval): the same step, operation for operation. OdeStep is this with an
// OdeRhs.
namespace ode_step_detail {

// The step of OdeStepWith for n equations, n == N when N > 0: a count known
// at compile time lets the loops be unrolled, with the same operations.
template <int N, class Rhs>
void RungeKuttaStep(NumericsWorkspace& ws, Rhs& rhs, bool& restart, ExtReal& x, ExtReal xEnd,
                    RealView1 y, RealView1 yOut, int n) {
  const int count = N > 0 ? N : n;
  if (!restart) {
    x = ws.lastStepEnd;
    for (int i = 1; i <= count; ++i) y[i] = yOut[i];
  }

  // k: stage derivative, Y: stage state, acc: Y1 + 2 Y2 + Y3.
  ScratchArray<ExtReal, kMaxEquations> kStore;
  ScratchArray<ExtReal, kMaxEquations> yStore;
  ScratchArray<ExtReal, kMaxEquations> accStore;
  const RealView1 k(kStore.view().data(), count);
  const RealView1 stage(yStore.view().data(), count);
  const RealView1 acc(accStore.view().data(), count);
  const ConstRealView1 yStart(y.data(), count);

  const ExtReal h = xEnd - x;

  rhs(x, yStart, k);
  for (int i = 1; i <= count; ++i) {
    stage[i] = (h * 0.5L) * k[i] + y[i];
    acc[i] = stage[i];
  }

  const ExtReal xm = h * 0.5L + x;
  rhs(xm, ConstRealView1(stage), k);
  for (int i = 1; i <= count; ++i) {
    stage[i] = (h * 0.5L) * k[i] + y[i];
    acc[i] = stage[i] * 2.0L + acc[i];
  }

  rhs(xm, ConstRealView1(stage), k);
  for (int i = 1; i <= count; ++i) {
    stage[i] = h * k[i] + y[i];
    acc[i] = acc[i] + stage[i];
  }

  // The last stage is evaluated where the step ends: x + h can differ from
  // xEnd in the last bit.
  rhs(xEnd, ConstRealView1(stage), k);
  // (h/2 k4 + Y1 + 2 Y2 + Y3 - y) / 3 = y + h/6 (k1 + 2 k2 + 2 k3 + k4).
  for (int i = 1; i <= count; ++i) yOut[i] = ((h * 0.5L) * k[i] + acc[i] - y[i]) / 3.0L;

  restart = false;
  ws.lastStepEnd = xEnd;
}

}  // namespace ode_step_detail

// OdeStepWith for a count of equations N (1 .. kMaxEquations) known where it
// is called: y and yOut hold at least N values. The same step, operation for
// operation, with its loops unrolled and only the one count compiled.
template <int N, class Rhs>
void OdeStepOf(NumericsWorkspace& ws, Rhs& rhs, bool& restart, ExtReal& x, ExtReal xEnd,
               RealView1 y, RealView1 yOut) {
  static_assert(N >= 1 && N <= kMaxEquations);
  ode_step_detail::RungeKuttaStep<N>(ws, rhs, restart, x, xEnd, y, yOut, N);
}

template <class Rhs>
void OdeStepWith(NumericsWorkspace& ws, Rhs& rhs, bool& restart, ExtReal& x, ExtReal xEnd,
                 RealView1 y, RealView1 yOut, std::int16_t n) {
  if (n < 0 || n > kMaxEquations) return;
  // The surface equations have 7 and 8 components.
  switch (n) {
    case 7:
      ode_step_detail::RungeKuttaStep<7>(ws, rhs, restart, x, xEnd, y, yOut, n);
      break;
    case 8:
      ode_step_detail::RungeKuttaStep<8>(ws, rhs, restart, x, xEnd, y, yOut, n);
      break;
    default:
      ode_step_detail::RungeKuttaStep<0>(ws, rhs, restart, x, xEnd, y, yOut, n);
      break;
  }
}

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

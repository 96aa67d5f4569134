// One classical fourth-order Runge-Kutta step of a system of first-order
// equations, with a restart flag and a remembered end point for marching.
#pragma once

#include <cstdint>
#include <functional>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// Largest number of equations that the work arrays of OdeStep hold.
inline constexpr int kMaxEquations = 20;

// Right-hand side: given x and the state y[1..n], fills dydx[1..n] with y'.
using OdeRhs = std::function<void(ExtReal x, ConstRealView1 y, RealView1 dydx)>;

// Module state.
// lastStepEnd: no meaningful start value; written by every OdeStep, read by a
// step whose restart flag is clear.
extern ExtReal lastStepEnd;

// One step from x to xEnd. With restart set it starts from x and y; with it
// clear it first sets x = lastStepEnd and y = yOut. The state at xEnd goes to
// yOut; restart is clear on return.
void OdeStep(const OdeRhs& rhs, bool& restart, ExtReal& x, ExtReal xEnd, RealView1 y,
             RealView1 yOut, std::int16_t n);

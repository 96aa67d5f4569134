// The classical Runge-Kutta step through a type-erased right-hand side.
#include "numerics/ode_step.h"

void OdeStep(NumericsWorkspace& ws, const OdeRhs& rhs, bool& restart, ExtReal& x, ExtReal xEnd,
             RealView1 y, RealView1 yOut, std::int16_t n) {
  OdeStepWith(ws, rhs, restart, x, xEnd, y, yOut, n);
}

// The classical Runge-Kutta step, reached through accumulated stage states.
#include "numerics/ode_step.h"

void OdeStep(NumericsWorkspace& ws, const OdeRhs& rhs, bool& restart, ExtReal& x, ExtReal xEnd,
             RealView1 y, RealView1 yOut, std::int16_t n) {
  if (n < 0 || n > kMaxEquations) return;

  if (!restart) {
    x = ws.lastStepEnd;
    for (int i = 1; i <= n; ++i) y[i] = yOut[i];
  }

  // k: stage derivative, Y: stage state, acc: Y1 + 2 Y2 + Y3.
  FixedArray<ExtReal, kMaxEquations> kStore;
  FixedArray<ExtReal, kMaxEquations> yStore;
  FixedArray<ExtReal, kMaxEquations> accStore;
  const RealView1 k(kStore.view().data(), n);
  const RealView1 stage(yStore.view().data(), n);
  const RealView1 acc(accStore.view().data(), n);
  const ConstRealView1 yStart(y.data(), n);

  const ExtReal h = xEnd - x;

  rhs(x, yStart, k);
  for (int i = 1; i <= n; ++i) {
    stage[i] = (h * 0.5L) * k[i] + y[i];
    acc[i] = stage[i];
  }

  const ExtReal xm = h * 0.5L + x;
  rhs(xm, stage, k);
  for (int i = 1; i <= n; ++i) {
    stage[i] = (h * 0.5L) * k[i] + y[i];
    acc[i] = stage[i] * 2.0L + acc[i];
  }

  rhs(xm, stage, k);
  for (int i = 1; i <= n; ++i) {
    stage[i] = h * k[i] + y[i];
    acc[i] = acc[i] + stage[i];
  }

  // The last stage is evaluated where the step ends: x + h can differ from
  // xEnd in the last bit.
  rhs(xEnd, stage, k);
  // (h/2 k4 + Y1 + 2 Y2 + Y3 - y) / 3 = y + h/6 (k1 + 2 k2 + 2 k3 + k4).
  for (int i = 1; i <= n; ++i) yOut[i] = ((h * 0.5L) * k[i] + acc[i] - y[i]) / 3.0L;

  restart = false;
  ws.lastStepEnd = xEnd;
}

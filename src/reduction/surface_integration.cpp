// The surface profile on the 1 mm radial grid from the inner radius to the
// edge, by classical Runge-Kutta steps of the surface equation.
#include "reduction/surface_integration.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "numerics/ode_step.h"
#include "reduction/reading_fit.h"
#include "reduction/surface_rhs.h"

namespace {

// SurfaceRhs, bit for bit, with each reading fit read by a walk along its
// knots: a march asks for non-decreasing radii (x, the midpoint twice, the
// step's end), so each fit steps from one interval to the next instead of
// searching. Called directly by the steps, without type erasure.
//
// A step asks for the fits at its midpoint twice, and the next step starts
// where it ended: only two of a step's four radii are new. The fits' values
// at the last radius asked are kept and given again for the same radius,
// zero's sign included (the same operations on the same radius give the same
// bits and raise no flag that they did not raise the first time).
//
// The test and source are template arguments, so that the derivatives are
// formed inline with no test of the others' cases (SurfaceDerivativesOf).
template <TestKind kKind, SourceMode kMode>
class MarchRhs {
 public:
  explicit MarchRhs(const ReductionState& state)
      : state_(state),
        fitX_(state, state.testKind == TestKind::foucault ? 1 : 2, state.knotsX, state.coefX),
        fitY_(state, 3, state.knotsY, state.coefY) {}

  void operator()(ExtReal r, ConstRealView1 y, RealView1 dy) {
    if (!(r == lastR_ && std::signbit(r) == std::signbit(lastR_))) {
      capX_ = fitX_(r);
      capY_ = 0.0L;
      if constexpr (kKind == TestKind::caustic) capY_ = fitY_(r);
      lastR_ = r;
    }
    SurfaceDerivativesOf<kKind, kMode>(state_, r, capX_, capY_, y, dy);
  }

 private:
  const ReductionState& state_;
  ReadingFitWalk fitX_;
  ReadingFitWalk fitY_;
  ExtReal lastR_ = std::numeric_limits<ExtReal>::quiet_NaN();  // none asked yet
  ExtReal capX_ = 0.0L;
  ExtReal capY_ = 0.0L;
};

// The slope at the inner radius b > 0 of the poor man's caustic test. Its
// readings fix the curvature only, so the slope at the rim of the hole is
// taken from the surface they imply between the axis, where the slope is 0 by
// symmetry, and b. The readings' fit is read there too, extrapolated linearly
// in r^2 inside the first zone. The march uses a restart flag of its own, and
// the profile march starts with its own flag set, so neither continues from
// the other's steps.
template <class Rhs>
ExtReal RimSlope(const ReductionState& state, Rhs& rhs) {
  const ExtReal b = state.innerRadius;
  // The centre of curvature is read relative to the surface, whose height is
  // 0 at b: the second march starts at the axial height that the first one
  // found the axis to lie below b.
  ExtReal z0 = 0.0L;
  ExtReal slope = 0.0L;
  for (int march = 1; march <= 2; ++march) {
    bool restart = true;
    ExtReal x = 0.0L;
    FixedArray<ExtReal, 8> y;
    FixedArray<ExtReal, 8> yOut;
    y.fill(0.0L);
    y[1] = z0;
    ExtReal xEnd = 0.0L;
    while (xEnd <= b) {
      OdeStepOf<8>(state.numerics, rhs, restart, x, xEnd, y, yOut);
      xEnd = xEnd + 1.0L;
    }
    if (xEnd != b + 1.0L) OdeStepOf<8>(state.numerics, rhs, restart, x, b, y, yOut);
    z0 = -yOut[1];
    slope = yOut[8];
  }
  return slope;
}

// The march of IntegrateSurface for one test and source, with the count of
// its components (SurfaceComponentCount) fixed at compile time.
template <TestKind kKind, SourceMode kMode>
void March(ReductionState& state) {
  constexpr int kN = kKind == TestKind::poorMan ? 8 : 7;
  const ExtReal a = state.outerRadius;
  const ExtReal b = state.innerRadius;
  MarchRhs<kKind, kMode> rhs(state);

  state.stepStart = b;
  state.stepEnd = b;
  state.odeY.fill(0.0L);
  if constexpr (kKind == TestKind::poorMan) {
    if (b > 0.0L) state.odeY[8] = RimSlope(state, rhs);
  }

  // The points are appended as the march reaches them, so the arrays hold
  // exactly the points of the grid b, b + 1, ... and a.
  state.profileR.assign(0);
  state.profileZ.assign(0);
  // The first step has zero length and returns the start state: point 0 is
  // (b, 0).
  while (state.stepEnd <= a) {
    OdeStepOf<kN>(state.numerics, rhs, state.odeRestart, state.stepStart, state.stepEnd, state.odeY,
                  state.odeYNext);
    state.profileZ.push_back(state.odeYNext[1]);
    state.profileR.push_back(state.stepEnd);
    state.stepEnd = state.stepEnd + 1.0L;
  }
  // Unless the last whole step ended exactly at the edge, a shorter step
  // reaches it.
  if (state.stepEnd != a + 1.0L) {
    state.stepEnd = a;
    OdeStepOf<kN>(state.numerics, rhs, state.odeRestart, state.stepStart, state.stepEnd, state.odeY,
                  state.odeYNext);
    state.profileZ.push_back(state.odeYNext[1]);
    state.profileR.push_back(a);
  }
  state.profileLast = std::int16_t(state.profileR.last());
}

template <TestKind kKind>
void MarchOf(ReductionState& state) {
  if (state.sourceMode == SourceMode::moving) return March<kKind, SourceMode::moving>(state);
  March<kKind, SourceMode::fixed>(state);
}

}  // namespace

void IntegrateSurface(ReductionState& state) {
  switch (state.testKind) {
    case TestKind::foucault:
      return MarchOf<TestKind::foucault>(state);
    case TestKind::caustic:
      return MarchOf<TestKind::caustic>(state);
    case TestKind::poorMan:
      return MarchOf<TestKind::poorMan>(state);
  }
}

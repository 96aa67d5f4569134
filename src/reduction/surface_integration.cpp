// The surface profile on the 1 mm radial grid from the inner radius to the
// edge, by classical Runge-Kutta steps of the surface equation.
#include "reduction/surface_integration.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "numerics/ode_step.h"
#include "reduction/reading_fit.h"
#include "reduction/surface_rhs.h"
#include "runtime/fp_traps.h"

namespace {

// std::signbit(v), read from the sign bit of the x87 extended format where
// ExtReal is that format: the library's form examines the value on the
// floating-point stack and reads the status word, which waits for every
// floating-point operation in flight, so that the march's chains of divisions
// could not overlap from one right-hand side to the next.
bool SignBit(ExtReal v) {
  if constexpr (std::numeric_limits<ExtReal>::digits == 64 && sizeof(ExtReal) >= 10) {
    unsigned char bytes[sizeof(ExtReal)];
    std::memcpy(bytes, &v, sizeof v);
    return (bytes[9] & 0x80U) != 0;
  } else {
    return std::signbit(v);
  }
}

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
    ReadFitsAt(r);
    SurfaceDerivativesOf<kKind, kMode>(state_, r, capX_, capY_, y, dy);
  }

  // The located point (Y, X) at r, read from the fits exactly as operator()
  // reads them.
  struct LocatedPoint {
    ExtReal capX;
    ExtReal capY;
  };
  LocatedPoint At(ExtReal r) {
    ReadFitsAt(r);
    return {capX_, capY_};
  }

  // The slope (and curvature) alone at r for the height z and slope u, with
  // the located point `at` that At(r) gave.
  SurfaceSlope Slope(ExtReal r, ExtReal r2, LocatedPoint at, ExtReal z, ExtReal u) const {
    return SurfaceSlopeOf<kKind, kMode>(state_, r, r2, at.capX - z, at.capY, z, u);
  }

 private:
  void ReadFitsAt(ExtReal r) {
    if (r == lastR_ && SignBit(r) == SignBit(lastR_)) return;
    capX_ = fitX_(r);
    capY_ = 0.0L;
    if constexpr (kKind == TestKind::caustic) capY_ = fitY_(r);
    lastR_ = r;
  }

  const ReductionState& state_;
  ReadingFitWalk fitX_;
  ReadingFitWalk fitY_;
  ExtReal lastR_ = std::numeric_limits<ExtReal>::quiet_NaN();  // none asked yet
  ExtReal capX_ = 0.0L;
  ExtReal capY_ = 0.0L;
};

// The stages' derivatives of one moment component i (2..7) and its step, from
// the heights zIn[s] that the four stages read at the radii radius[s]: the
// operations of the Runge-Kutta step (OdeStepOf) on that component, in its
// order.
template <int kComponent>
void StepMoment(const ExtReal (&zIn)[4], const MomentRadius (&radius)[4], ExtReal h,
                ConstRealView1 y, RealView1 yOut) {
  // y may be yOut itself: the start is read before the end is written.
  const ExtReal y0 = y[kComponent];
  ExtReal k = MomentIntegrand<kComponent>(zIn[0], radius[0]);
  ExtReal stage = (h * 0.5L) * k + y0;
  ExtReal acc = stage;
  k = MomentIntegrand<kComponent>(zIn[1], radius[1]);
  stage = (h * 0.5L) * k + y0;
  acc = stage * 2.0L + acc;
  k = MomentIntegrand<kComponent>(zIn[2], radius[2]);
  stage = h * k + y0;
  acc = acc + stage;
  k = MomentIntegrand<kComponent>(zIn[3], radius[3]);
  yOut[kComponent] = ((h * 0.5L) * k + acc - y0) / 3.0L;
}

// OdeStepOf<N>(ws, rhs, restart, x, xEnd, y, yOut) of the surface equations,
// bit for bit, taken component by component instead of stage by stage. The
// moments (components 2..7) do not feed back: the height (and for the poor
// man's caustic test the slope) is stepped through its four stages first,
// keeping the heights that the stages read, and each moment is then stepped
// on its own from them. Every value is formed by the same operations from the
// same operands as in the stage-by-stage step, so the bits are the same, but
// each component's work stays in the registers instead of passing through
// the step's arrays of stage values and derivatives, whose 80-bit loads and
// stores are most of the march's cost.
//
// Only the order of the operations differs, which only a trap could see: a
// march with a floating-point trap enabled takes OdeStepOf, so that the first
// fault it meets is the one it always met.
//
// A step that continues from the last one starts from its end, yOut, which
// the stage-by-stage step copies into y first. Here y takes the copy only
// where `keepStart` asks (the march's last step, so that y holds the last
// step's start afterwards as it always did); otherwise the step reads its
// start from yOut itself, each component before it overwrites it, and saves
// the copy's 80-bit loads and stores.
template <TestKind kKind, SourceMode kMode>
void SurfaceStep(NumericsWorkspace& ws, MarchRhs<kKind, kMode>& rhs, bool& restart, ExtReal& x,
                 ExtReal xEnd, RealView1 yStart, RealView1 yOut, bool keepStart) {
  constexpr bool kPoorMan = kKind == TestKind::poorMan;
  constexpr int kN = kPoorMan ? 8 : 7;
  ConstRealView1 y = yStart;
  if (!restart) {
    x = ws.lastStepEnd;
    if (keepStart) {
      for (int i = 1; i <= kN; ++i) yStart[i] = yOut[i];
    } else {
      y = yOut;
    }
  }
  const ExtReal h = xEnd - x;
  const ExtReal xm = h * 0.5L + x;
  const MomentRadius radius[4] = {MomentRadiusOf(x), MomentRadiusOf(xm), MomentRadiusOf(xm),
                                  MomentRadiusOf(xEnd)};

  // The fits are read at the stages' radii in the stages' order before the
  // chain of the height starts, so that no call interrupts it.
  using Point = typename MarchRhs<kKind, kMode>::LocatedPoint;
  const Point at0 = rhs.At(x);
  const Point at1 = rhs.At(xm);
  const Point at2 = rhs.At(xm);
  const Point at3 = rhs.At(xEnd);

  // z: the height, u: the slope (poor man's caustic test), as each stage
  // reads them.
  const ExtReal z0 = y[1];
  const ExtReal u0 = kPoorMan ? y[8] : 0.0L;
  ExtReal zIn[4];
  ExtReal uIn[4] = {0.0L, 0.0L, 0.0L, 0.0L};
  zIn[0] = z0;
  uIn[0] = u0;
  SurfaceSlope k = rhs.Slope(x, radius[0].r2, at0, zIn[0], uIn[0]);
  zIn[1] = (h * 0.5L) * k.dz + z0;
  ExtReal accZ = zIn[1];
  ExtReal accU = 0.0L;
  if constexpr (kPoorMan) {
    uIn[1] = (h * 0.5L) * k.du + u0;
    accU = uIn[1];
  }

  k = rhs.Slope(xm, radius[1].r2, at1, zIn[1], uIn[1]);
  zIn[2] = (h * 0.5L) * k.dz + z0;
  accZ = zIn[2] * 2.0L + accZ;
  if constexpr (kPoorMan) {
    uIn[2] = (h * 0.5L) * k.du + u0;
    accU = uIn[2] * 2.0L + accU;
  }

  k = rhs.Slope(xm, radius[2].r2, at2, zIn[2], uIn[2]);
  zIn[3] = h * k.dz + z0;
  accZ = accZ + zIn[3];
  if constexpr (kPoorMan) {
    uIn[3] = h * k.du + u0;
    accU = accU + uIn[3];
  }

  k = rhs.Slope(xEnd, radius[3].r2, at3, zIn[3], uIn[3]);
  yOut[1] = ((h * 0.5L) * k.dz + accZ - z0) / 3.0L;
  if constexpr (kPoorMan) yOut[8] = ((h * 0.5L) * k.du + accU - u0) / 3.0L;

  StepMoment<2>(zIn, radius, h, y, yOut);
  StepMoment<3>(zIn, radius, h, y, yOut);
  StepMoment<4>(zIn, radius, h, y, yOut);
  StepMoment<5>(zIn, radius, h, y, yOut);
  StepMoment<6>(zIn, radius, h, y, yOut);
  StepMoment<7>(zIn, radius, h, y, yOut);

  restart = false;
  ws.lastStepEnd = xEnd;
}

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

  // With every trap masked (a trial) the order of the operations cannot be
  // seen, and the steps go component by component (SurfaceStep).
  const bool masked = FloatingPointFaultsMasked();
  const auto step = [&](bool last) {
    if (masked) {
      SurfaceStep(state.numerics, rhs, state.odeRestart, state.stepStart, state.stepEnd, state.odeY,
                  state.odeYNext, last);
    } else {
      OdeStepOf<kN>(state.numerics, rhs, state.odeRestart, state.stepStart, state.stepEnd,
                    state.odeY, state.odeYNext);
    }
    state.profileZ.push_back(state.odeYNext[1]);
    state.profileR.push_back(state.stepEnd);
  };

  // The points are appended as the march reaches them, so the arrays hold
  // exactly the points of the grid b, b + 1, ... and a.
  state.profileR.assign(0);
  state.profileZ.assign(0);
  // The first step has zero length and returns the start state: point 0 is
  // (b, 0).
  // A whole step is the last where the next whole step ends beyond the edge
  // and no shorter step follows.
  while (state.stepEnd <= a) {
    const ExtReal next = state.stepEnd + 1.0L;
    step(!(next <= a) && !(next != a + 1.0L));
    state.stepEnd = next;
  }
  // Unless the last whole step ended exactly at the edge, a shorter step
  // reaches it.
  if (state.stepEnd != a + 1.0L) {
    state.stepEnd = a;
    step(true);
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

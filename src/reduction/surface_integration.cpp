// The surface profile on the 1 mm radial grid from the inner radius to the
// edge, by classical Runge-Kutta steps of the surface equation.
#include "reduction/surface_integration.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "numerics/ode_step.h"
#include "reduction/reading_fit.h"
#include "reduction/surface_moments.h"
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

// s = r^kP, formed as the reading fits form it.
template <int kP>
ExtReal PowerOfRadius(ExtReal r) {
  if constexpr (kP == 2) return r * r;
  if constexpr (kP == 3) return r * r * r;
  return r;
}

// One reading fit in s = r^kP read along a march: SplineOrder2Walk's walk and
// arithmetic, bit for bit, with the power known at compile time and without
// its per-call tests of the knot range, which Covers makes once for the whole
// march: a march's radii rise from its inner radius to its edge (the midpoint
// x + h/2 of a step lies between its ends), and so does s. Each of the
// interval's knots is read once per call.
template <int kP>
class RisingFit {
 public:
  RisingFit(const ReductionState& state, const RealArray1& t, const RealArray1& c)
      : t_(t.view()), c_(c.view()), nKnots_(state.knotCount), nCoef_(state.knotCount - 2) {}

  // Whether the walk serves every radius from b to a: an order-2 spline on
  // knots that rise, with s(b) and s(a) in [t[1], t[nKnots]).
  bool Covers(const ReductionState& state, ExtReal b, ExtReal a) const {
    const ConstRealView1 t = t_;
    if (state.splineOrder != 2 || nKnots_ < 3 || nKnots_ > t.size() || nCoef_ > c_.size())
      return false;
    for (int i = 1; i < nKnots_; ++i) {
      if (!(t[i] <= t[i + 1])) return false;
    }
    return PowerOfRadius<kP>(b) >= t[1] && PowerOfRadius<kP>(a) < t[nKnots_];
  }

  ExtReal operator()(ExtReal r) {
    const ExtReal x = PowerOfRadius<kP>(r);
    const ConstRealView1 t = t_;
    int left = left_;
    ExtReal tLeft = t[left];
    ExtReal tRight = t[left + 1];
    // A radius below the last one starts the walk again from the first knot.
    if (x < tLeft) {
      left = 1;
      tLeft = t[1];
      tRight = t[2];
    }
    while (!(x < tRight)) {
      ++left;
      tLeft = tRight;
      tRight = t[left + 1];
    }
    left_ = left;
    return Order2SplineOnInterval(tLeft, tRight, x, left, nKnots_, c_);
  }

 private:
  ConstRealView1 t_;
  ConstRealView1 c_;
  int nKnots_;
  int nCoef_;
  int left_ = 1;  // t[left_] <= the last abscissa
};

// The located point (Y, X) of the test kKind along a march, from its fits:
// X in r for the Foucault test and in r^2 otherwise, Y in r^3 for the caustic
// test and 0 otherwise.
template <TestKind kKind>
class MarchFits {
 public:
  explicit MarchFits(const ReductionState& state)
      : fitX_(state, state.knotsX, state.coefX), fitY_(state, state.knotsY, state.coefY) {}

  bool Covers(const ReductionState& state, ExtReal b, ExtReal a) const {
    if (!fitX_.Covers(state, b, a)) return false;
    return kKind != TestKind::caustic || fitY_.Covers(state, b, a);
  }

  struct Point {
    ExtReal capX;
    ExtReal capY;
  };
  Point At(ExtReal r) {
    Point p{fitX_(r), 0.0L};
    if constexpr (kKind == TestKind::caustic) p.capY = fitY_(r);
    return p;
  }

 private:
  RisingFit<kKind == TestKind::foucault ? 1 : 2> fitX_;
  RisingFit<3> fitY_;
};

// The march's grid: its step ends b, b + 1, ... (each the last plus 1) up to
// the edge a, and a itself unless the last whole step ends there, as March
// steps through them; `after` is where March leaves stepEnd (a + 1 when the
// last whole step ends at a, else a).
struct MarchGrid {
  int wholeSteps = 0;
  bool shortLast = false;
  ExtReal after = 0.0L;
};

MarchGrid GridOf(ExtReal b, ExtReal a) {
  MarchGrid grid;
  ExtReal end = b;
  while (end <= a) {
    ++grid.wholeSteps;
    end = end + 1.0L;
  }
  grid.shortLast = end != a + 1.0L;
  grid.after = grid.shortLast ? a : end;
  return grid;
}

// The march of March from stepStart = stepEnd = b with odeRestart set, when
// every trap is masked (a trial): OdeStepOf's steps bit for bit, taken
// component by component instead of stage by stage, in one loop that keeps
// what a step hands the next (its end, its height, the fits there) in
// variables and appends to the profile's arrays, sized from the grid.
//
// The moments (components 2..7) do not feed back: the height (and for the
// poor man's caustic test the slope) is stepped through its four stages
// first, keeping the heights that the stages read, and the moments are then
// stepped from them (StepMoments). Every value is formed by the same
// operations from the same operands as in the stage-by-stage step, so the
// bits are the same, without the step's arrays of stage values and
// derivatives, whose 80-bit loads and stores are most of the stage-by-stage
// step's cost. Only the order of the operations differs, which only a trap
// could see: a march with a floating-point trap enabled takes OdeStepOf, so
// that the first fault it meets is the one it always met.
template <TestKind kKind, SourceMode kMode>
void MaskedMarch(ReductionState& state, MarchFits<kKind>& fits, const MarchGrid& grid) {
  constexpr bool kPoorMan = kKind == TestKind::poorMan;
  constexpr int kN = kPoorMan ? 8 : 7;
  using Point = typename MarchFits<kKind>::Point;
  const int count = grid.wholeSteps + (grid.shortLast ? 1 : 0);
  state.profileR.assign(0);
  state.profileZ.assign(0);
  state.profileR.reserve(count);
  state.profileZ.reserve(count);

  // y: the step's start, then its end.
  FixedArray<ExtReal, 8> y = state.odeY;
  ExtReal x = state.stepStart;
  ExtReal xEnd = state.stepEnd;
  Point at0 = fits.At(x);
  for (int j = 0; j < count; ++j) {
    if (j > 0) {
      x = xEnd;
      xEnd = j < grid.wholeSteps ? xEnd + 1.0L : state.outerRadius;
    }
    state.profileR.push_back(xEnd);
    // odeY keeps the last step's start.
    if (j == count - 1) {
      for (int i = 1; i <= kN; ++i) state.odeY[i] = y[i];
    }
    const ExtReal h = xEnd - x;
    const ExtReal xm = h * 0.5L + x;
    // The fits are read at the stages' radii in the stages' order before the
    // chain of the height starts, so that no call interrupts it; the step's
    // start is the last step's end, where they were read.
    const Point at1 = fits.At(xm);
    const Point at3 = fits.At(xEnd);

    // z: the height, u: the slope (poor man's caustic test), as each stage
    // reads them.
    const ExtReal z0 = y[1];
    const ExtReal u0 = kPoorMan ? y[8] : 0.0L;
    ExtReal zIn[4];
    ExtReal uIn[4] = {0.0L, 0.0L, 0.0L, 0.0L};
    zIn[0] = z0;
    uIn[0] = u0;
    SurfaceSlope k =
        SurfaceSlopeOf<kKind, kMode>(state, x, x * x, at0.capX - zIn[0], at0.capY, zIn[0], uIn[0]);
    zIn[1] = (h * 0.5L) * k.dz + z0;
    ExtReal accZ = zIn[1];
    ExtReal accU = 0.0L;
    if constexpr (kPoorMan) {
      uIn[1] = (h * 0.5L) * k.du + u0;
      accU = uIn[1];
    }

    k = SurfaceSlopeOf<kKind, kMode>(state, xm, xm * xm, at1.capX - zIn[1], at1.capY, zIn[1],
                                     uIn[1]);
    zIn[2] = (h * 0.5L) * k.dz + z0;
    accZ = zIn[2] * 2.0L + accZ;
    if constexpr (kPoorMan) {
      uIn[2] = (h * 0.5L) * k.du + u0;
      accU = uIn[2] * 2.0L + accU;
    }

    k = SurfaceSlopeOf<kKind, kMode>(state, xm, xm * xm, at1.capX - zIn[2], at1.capY, zIn[2],
                                     uIn[2]);
    zIn[3] = h * k.dz + z0;
    accZ = accZ + zIn[3];
    if constexpr (kPoorMan) {
      uIn[3] = h * k.du + u0;
      accU = accU + uIn[3];
    }

    k = SurfaceSlopeOf<kKind, kMode>(state, xEnd, xEnd * xEnd, at3.capX - zIn[3], at3.capY, zIn[3],
                                     uIn[3]);
    y[1] = ((h * 0.5L) * k.dz + accZ - z0) / 3.0L;
    if constexpr (kPoorMan) y[8] = ((h * 0.5L) * k.du + accU - u0) / 3.0L;

    StepMoments(zIn, j > 0 ? state.profileR[j - 1] : state.stepStart, state.profileR[j], y);
    state.profileZ.push_back(y[1]);
    at0 = at3;
  }
  for (int i = 1; i <= kN; ++i) state.odeYNext[i] = y[i];
  state.stepStart = x;
  state.stepEnd = grid.after;
  state.numerics.lastStepEnd = xEnd;
  state.odeRestart = false;
  state.profileLast = std::int16_t(state.profileR.last());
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
  // seen (MaskedMarch). Its grid holds for an inner radius below the edge
  // only, as every reduced mirror has; any other record takes the steps below.
  if (FloatingPointFaultsMasked() && state.odeRestart && b < a) {
    MarchFits<kKind> fits(state);
    if (fits.Covers(state, b, a)) return MaskedMarch<kKind, kMode>(state, fits, GridOf(b, a));
  }
  const auto step = [&] {
    OdeStepOf<kN>(state.numerics, rhs, state.odeRestart, state.stepStart, state.stepEnd, state.odeY,
                  state.odeYNext);
    state.profileZ.push_back(state.odeYNext[1]);
    state.profileR.push_back(state.stepEnd);
  };

  // The points are appended as the march reaches them, so the arrays hold
  // exactly the points of the grid b, b + 1, ... and a.
  state.profileR.assign(0);
  state.profileZ.assign(0);
  // The first step has zero length and returns the start state: point 0 is
  // (b, 0). Unless the last whole step ended exactly at the edge, a shorter
  // step reaches it.
  const MarchGrid grid = GridOf(b, a);
  for (int j = 0; j < grid.wholeSteps; ++j) {
    step();
    state.stepEnd = state.stepEnd + 1.0L;
  }
  if (grid.shortLast) {
    state.stepEnd = a;
    step();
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

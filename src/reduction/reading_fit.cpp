// Least-squares order-2 B-spline fits of the zone readings in s = r^p.
#include "reduction/reading_fit.h"

#include <cassert>
#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/bspline.h"
#include "numerics/cholesky.h"
#include "runtime/fatal_message.h"
#include "runtime/fp_traps.h"

namespace {

// The abscissa of a radius for power p: the Foucault readings are fitted in r,
// the caustic readings in r^2 and r^3, along which they vary nearly linearly.
ExtReal PowerOf(ExtReal v, std::int16_t p) {
  if (p == 2) return v * v;
  if (p == 3) return v * v * v;
  return v;
}

// The fit's knots in s = r^p: two below every abscissa start the first
// interval; the end knots a millimetre past the edge leave the last zones and
// the edge inside the last interval, so the fit extrapolates linearly in s up
// to the edge.
void SetFitKnots(const ReductionState& state, std::int16_t p, RealArray1& t) {
  const int n = state.zoneCount;
  t.assign(n + 2, 0.0L);
  t[1] = -1.0L;
  t[2] = -1.0L;
  for (int i = 3; i <= n; ++i) t[i] = PowerOf(state.zoneRadius[i - 1], p);
  t[n + 1] = PowerOf(state.outerRadius + 1.0L, p);
  t[n + 2] = t[n + 1];
}

}  // namespace

void PrepareReadingFits(ReductionState& state) {
  state.splineOrder = 2;
  state.knotCount = std::int16_t(state.zoneCount + 2);
  state.coefCount = state.zoneCount;
  state.fitMatrix.assign(int(state.coefCount) * int(state.coefCount), 0.0L);
}

namespace {

// What a fit takes from the zones alone, whatever their readings: the knots,
// each zone's abscissa and basis values, and the normal matrix, factorised.
// The readings enter only the right-hand side.
struct FitDesign {
  // What it was made from.
  std::int16_t p = 0;
  int n = 0;
  ExtReal outerRadius = 0.0L;
  std::vector<ExtReal> zoneRadius;
  // What it holds.
  RealArray1 t;
  struct Zone {
    bool used = false;  // inside the knots
    ExtReal s = 0.0L;
    int left = 0;
    int first = 1;
    FixedArray<ExtReal, kMaxSplineOrder> basis;
  };
  std::vector<Zone> zones;
  bool pinned = false;  // the first coefficient pinned to the first reading
  RealArray1 factor;    // the normal matrix after CholeskyFactor
  std::int16_t failRow = 0;
  std::int16_t hint = 1;  // the knot-search hint the searches left
  int raised = 0;         // the faults its arithmetic raised
};

// The exact bits of a radius, zero's sign included.
bool SameRadius(ExtReal u, ExtReal v) { return u == v && std::signbit(u) == std::signbit(v); }

bool DesignFits(const FitDesign& design, const ReductionState& state, std::int16_t p) {
  const int n = state.zoneCount;
  if (design.p != p || design.n != n || int(design.zoneRadius.size()) != n ||
      !SameRadius(design.outerRadius, state.outerRadius) || state.splineOrder != 2 ||
      state.knotCount != n + 2)
    return false;
  for (int j = 1; j <= n; ++j) {
    if (!SameRadius(design.zoneRadius[std::size_t(j - 1)], state.zoneRadius[j])) return false;
  }
  return true;
}

// The knots and the normal matrix of FitReadings, with the operations it
// takes in its order, and the matrix factorised.
void MakeDesign(ReductionState& state, std::int16_t p, FitDesign& design) {
  const int n = state.zoneCount;
  const std::int16_t k = state.splineOrder;
  const ExtReal a = state.outerRadius;
  design.p = p;
  design.n = n;
  design.outerRadius = a;
  design.zoneRadius.assign(std::size_t(n), 0.0L);
  for (int j = 1; j <= n; ++j) design.zoneRadius[std::size_t(j - 1)] = state.zoneRadius[j];

  RealArray1& t = design.t;
  SetFitKnots(state, p, t);

  design.factor.assign(n * n, 0.0L);
  RealView1 matrix = design.factor.view();
  auto entry = [&matrix, n](int row, int col) -> ExtReal& { return matrix[(row - 1) * n + col]; };
  design.zones.assign(std::size_t(n), FitDesign::Zone{});
  for (int j = 1; j <= n; ++j) {
    FitDesign::Zone& zone = design.zones[std::size_t(j - 1)];
    const ExtReal s = PowerOf(state.zoneRadius[j], p);
    std::int16_t left = 0;
    std::int16_t flag = 0;
    FindKnotInterval(state.numerics, t, state.knotCount, s, left, flag);
    if (flag > 0) continue;
    BSplineValues(t, k, s, left, zone.basis);
    int first = k + 1 - left;
    if (first < 1) first = 1;
    zone.used = true;
    zone.s = s;
    zone.left = left;
    zone.first = first;
    for (int i = first; i <= k; ++i) {
      const int row = left - k + i;
      for (int l = first; l <= k; ++l) {
        const int col = left - k + l;
        entry(row, col) = entry(row, col) + s * zone.basis[i] * zone.basis[l];
      }
    }
  }
  design.pinned = entry(1, 1) == 0.0L;
  if (design.pinned) entry(1, 1) = 1.0L;
  state.numerics.SolverOrder = std::int16_t(n);
  design.failRow = 0;
  CholeskyFactor(state.numerics, matrix, design.failRow);
  design.hint = state.numerics.lastInterval;
}

// The design of the fit in s = r^p of the record's zones, kept per thread
// for the next record with the same zones (the next trial's), with the faults
// its arithmetic raises: a record that takes it raises them too, as if it had
// formed the design itself.
const FitDesign& DesignOf(ReductionState& state, std::int16_t p) {
  thread_local FitDesign designs[3];  // by p
  FitDesign& design = designs[p - 1];
  if (!DesignFits(design, state, p)) {
    std::fexcept_t before;
    std::fegetexceptflag(&before, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    MakeDesign(state, p, design);
    design.raised = std::fetestexcept(kFloatingPointFaults);
    std::fesetexceptflag(&before, FE_ALL_EXCEPT);
  }
  if (design.raised != 0) std::feraiseexcept(design.raised);
  return design;
}

// FitReadings from the design of its zones: the right-hand side of the
// readings summed as FitReadings sums it, and solved with the factor.
void FitReadingsByDesign(ReductionState& state, std::int16_t p, const RealArray1& y, RealArray1& t,
                         RealArray1& c) {
  const int n = state.zoneCount;
  const std::int16_t k = state.splineOrder;
  const FitDesign& design = DesignOf(state, p);
  t = design.t;
  c.assign(n, 0.0L);
  for (int j = 1; j <= n; ++j) {
    const FitDesign::Zone& zone = design.zones[std::size_t(j - 1)];
    if (!zone.used) continue;
    const ExtReal s = zone.s;
    for (int i = zone.first; i <= k; ++i) {
      const int row = zone.left - k + i;
      c[row] = c[row] + s * y[j] * zone.basis[i];
    }
  }
  if (design.pinned) c[1] = y[1];
  assert(state.fitMatrix.size() == n * n);
  state.fitMatrix = design.factor;
  state.numerics.SolverOrder = std::int16_t(n);
  state.numerics.lastInterval = design.hint;
  if (design.failRow != 0) throw FatalMessage(std::string(kFitFailureLine));
  CholeskySolve(state.numerics, state.fitMatrix.view(), c);
}

}  // namespace

void FitReadings(ReductionState& state, std::int16_t p, const RealArray1& y, RealArray1& t,
                 RealArray1& c) {
  // With the traps masked (a trial) only the flags see the order of the
  // operations, and the design of the zones, the same in every trial, is
  // taken from the thread's.
  if (FloatingPointFaultsMasked() && state.splineOrder == 2) {
    return FitReadingsByDesign(state, p, y, t, c);
  }
  const int n = state.zoneCount;
  const std::int16_t k = state.splineOrder;

  SetFitKnots(state, p, t);

  c.assign(n, 0.0L);
  assert(state.fitMatrix.size() == n * n);
  RealView1 matrix = state.fitMatrix.view();
  for (int i = 1; i <= n * n; ++i) matrix[i] = 0.0L;
  auto entry = [&matrix, n](int row, int col) -> ExtReal& { return matrix[(row - 1) * n + col]; };

  FixedArray<ExtReal, kMaxSplineOrder> basis;
  for (int j = 1; j <= n; ++j) {
    const ExtReal s = PowerOf(state.zoneRadius[j], p);
    std::int16_t left = 0;
    std::int16_t flag = 0;
    FindKnotInterval(state.numerics, t, state.knotCount, s, left, flag);
    // Beyond the last knot there is no interval whose B-splines exist.
    if (flag > 0) continue;
    BSplineValues(t, k, s, left, basis);
    int first = k + 1 - left;
    if (first < 1) first = 1;
    for (int i = first; i <= k; ++i) {
      const int row = left - k + i;
      c[row] = c[row] + s * y[j] * basis[i];
      for (int l = first; l <= k; ++l) {
        const int col = left - k + l;
        entry(row, col) = entry(row, col) + s * basis[i] * basis[l];
      }
    }
  }
  // A first abscissa of 0 carries weight 0; the first coefficient is then
  // pinned to the first reading instead.
  if (entry(1, 1) == 0.0L) {
    entry(1, 1) = 1.0L;
    c[1] = y[1];
  }

  state.numerics.SolverOrder = std::int16_t(n);
  std::int16_t failRow = 0;
  CholeskyFactor(state.numerics, matrix, failRow);
  if (failRow != 0) throw FatalMessage(std::string(kFitFailureLine));
  CholeskySolve(state.numerics, matrix, c);
}

ExtReal SplineValue(const ReductionState& state, ExtReal r, std::int16_t p, const RealArray1& t,
                    const RealArray1& c) {
  return EvaluateSpline(state.numerics, t, state.knotCount, state.splineOrder, c, PowerOf(r, p));
}

ReadingFitWalk::ReadingFitWalk(const ReductionState& state, std::int16_t p, const RealArray1& t,
                               const RealArray1& c)
    : p_(p), walk_(state.numerics, t.view(), state.knotCount, state.splineOrder, c.view()) {}

void FitTestReadings(ReductionState& state) {
  switch (state.testKind) {
    case TestKind::foucault:
      FitReadings(state, 1, state.capX, state.knotsX, state.coefX);
      break;
    case TestKind::caustic:
      FitReadings(state, 2, state.capX, state.knotsX, state.coefX);
      FitReadings(state, 3, state.capY, state.knotsY, state.coefY);
      break;
    case TestKind::poorMan:
      FitReadings(state, 2, state.capX, state.knotsX, state.coefX);
      break;
  }
}

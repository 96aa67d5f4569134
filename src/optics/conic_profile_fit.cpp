// Gauss-Newton fit of a conic section to the measured profile, weighted by the
// area of each annulus as the best-fit parabola is.
#include "optics/conic_profile_fit.h"

#include <array>
#include <cmath>

#include "numerics/cholesky.h"
#include "numerics/indexed_array.h"
#include "numerics/workspace.h"
#include "optics/pupil_quadrature.h"

namespace {

// The Gauss-Newton sums, each an integral of (.) r dr: the lower triangle of
// J'J by rows (c0 c0; R c0, R R; K c0, K R, K K) and J' times the residual.
enum Sum : std::size_t { s00, sR0, sRR, sK0, sKR, sKK, g0, gR, gK, kSums };

using Sums = std::array<ExtReal, kSums>;

// The sag from the vertex, r^2 / (R (1 + q)), without the cancellation of
// (R - R q) / (1 + K) near the axis, and q itself.
struct Sag {
  ExtReal zc = 0.0L;
  ExtReal q = 0.0L;
};

Sag SagAt(const ConicProfile& conic, ExtReal r) {
  const ExtReal bigR = conic.vertexRadius;
  const ExtReal k1 = 1.0L + conic.conicConstant;
  Sag sag;
  sag.q = std::sqrt(1.0L - k1 * (r * r) / (bigR * bigR));
  sag.zc = r * r / (bigR * (1.0L + sag.q));
  return sag;
}

// The conic must reach the edge of the grid and every zone, which may lie a
// little beyond the edge, so that its height and readings exist there.
bool ReachesEdge(const ReductionState& state, const ConicProfile& conic) {
  ExtReal edge = std::fmax(std::fabs(state.outerRadius), std::fabs(state.innerRadius));
  if (state.zoneCount > 0) edge = std::fmax(edge, state.zoneRadius[state.zoneCount]);
  return ConicReaches(conic, edge);
}

Sums GaussNewtonSums(const ReductionState& state, const Profile& profile,
                     const ConicProfile& conic) {
  const ConstRealView0 y = state.profileR;
  const ConstRealView0 z = profile.profileZ;
  return PupilRule<kSums>(state, [&](int i) {
    const ExtReal r = y[i];
    const Sag sag = SagAt(conic, r);
    const ExtReal bigR = conic.vertexRadius;
    // Differentiating r^2 - 2 R zc + (1 + K) zc^2 = 0 with respect to R and
    // to K, with R - (1 + K) zc = R q on the conic.
    const ExtReal jR = -sag.zc / (bigR * sag.q);
    const ExtReal jK = sag.zc * sag.zc / (2.0L * bigR * sag.q);
    const ExtReal res = z[i] - (conic.heightOffset + sag.zc);
    Sums f;
    f[s00] = r;
    f[sR0] = jR * r;
    f[sRR] = jR * jR * r;
    f[sK0] = jK * r;
    f[sKR] = jK * jR * r;
    f[sKK] = jK * jK * r;
    f[g0] = res * r;
    f[gR] = jR * res * r;
    f[gK] = jK * res * r;
    return f;
  });
}

// The step (dc0, dR, dK) of the normal equations; false when the matrix is
// not positive definite.
bool GaussNewtonStep(const Sums& s, bool fitConicConstant, std::array<ExtReal, 3>& step) {
  NumericsWorkspace ws;
  const int n = fitConicConstant ? 3 : 2;
  ws.SolverOrder = std::int16_t(n);
  FixedArray<ExtReal, 9> matrix;
  FixedArray<ExtReal, 3> rhs;
  const std::array<std::array<Sum, 3>, 3> entry = {
      {{s00, sR0, sK0}, {sR0, sRR, sKR}, {sK0, sKR, sKK}}};
  const std::array<Sum, 3> gradient = {g0, gR, gK};
  for (int row = 1; row <= n; ++row) {
    for (int col = 1; col <= n; ++col) {
      matrix[MatrixIndex(ws, row, col)] = s[entry[std::size_t(row - 1)][std::size_t(col - 1)]];
    }
    rhs[row] = s[gradient[std::size_t(row - 1)]];
  }
  std::int16_t failRow = 0;
  CholeskyFactor(ws, matrix, failRow);
  if (failRow != 0) return false;
  CholeskySolve(ws, matrix, rhs);
  step = {rhs[1], rhs[2], n == 3 ? rhs[3] : 0.0L};
  return true;
}

bool WithinTolerance(const std::array<ExtReal, 3>& step) {
  return std::fabs(step[0]) <= kConicOffsetTolerance &&
         std::fabs(step[1]) <= kConicRadiusTolerance &&
         std::fabs(step[2]) <= kConicConstantTolerance;
}

ConicProfile Moved(const ConicProfile& conic, const std::array<ExtReal, 3>& step, ExtReal t) {
  ConicProfile next = conic;
  next.heightOffset = conic.heightOffset + t * step[0];
  next.vertexRadius = conic.vertexRadius + t * step[1];
  next.conicConstant = conic.conicConstant + t * step[2];
  return next;
}

}  // namespace

bool ConicReaches(const ConicProfile& conic, ExtReal r) {
  const ExtReal bigR = conic.vertexRadius;
  if (!(bigR > 0.0L)) return false;
  return (1.0L + conic.conicConstant) * (r * r) < bigR * bigR;
}

ConicJet ConicAt(const ConicProfile& conic, ExtReal r) {
  const Sag sag = SagAt(conic, r);
  const ExtReal bigR = conic.vertexRadius;
  const ExtReal k1 = 1.0L + conic.conicConstant;
  ConicJet jet;
  jet.z = conic.heightOffset + sag.zc;
  jet.slope = r / (bigR * sag.q);
  jet.curvature = (1.0L + k1 * (jet.slope * jet.slope)) / (bigR * sag.q);
  return jet;
}

ConicFit FitConicProfile(const ReductionState& state, ConicProfile start, bool fitConicConstant) {
  return FitConicProfile(state, state, start, fitConicConstant);
}

ConicFit FitConicProfile(const ReductionState& state, const Profile& profile, ConicProfile start,
                         bool fitConicConstant) {
  ConicFit fit;
  fit.conic = start;
  if (!ReachesEdge(state, fit.conic)) {
    fit.status = ConicFitStatus::leavesConic;
    return fit;
  }
  constexpr int kMaxHalvings = 30;
  while (fit.steps < kMaxConicFitSteps) {
    std::array<ExtReal, 3> step{};
    if (!GaussNewtonStep(GaussNewtonSums(state, profile, fit.conic), fitConicConstant, step)) {
      fit.status = ConicFitStatus::singular;
      return fit;
    }
    ++fit.steps;
    // An ellipse ends at its semi-axis: a full step may carry the edge past
    // it, a shorter one in the same direction still descends.
    ExtReal t = 1.0L;
    int halvings = 0;
    while (!ReachesEdge(state, Moved(fit.conic, step, t))) {
      if (++halvings > kMaxHalvings) {
        fit.status = ConicFitStatus::leavesConic;
        return fit;
      }
      t = t * 0.5L;
    }
    fit.conic = Moved(fit.conic, step, t);
    if (t == 1.0L && WithinTolerance(step)) {
      fit.status = ConicFitStatus::converged;
      return fit;
    }
  }
  fit.status = ConicFitStatus::notConverged;
  return fit;
}

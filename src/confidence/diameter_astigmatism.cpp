#include "confidence/diameter_astigmatism.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "confidence/deviates.h"
#include "confidence/quantile.h"
#include "confidence/reading_scatter.h"
#include "model/optical_units.h"
#include "optics/expected_readings.h"

namespace {

constexpr ExtReal kPi = std::numbers::pi_v<ExtReal>;
constexpr ExtReal kDegree = kPi / 180.0L;
// Angles closer than this (modulo 180°) name one diameter.
constexpr ExtReal kSameDiameterDegrees = 0.5L;
constexpr int kNormalBeyond = 500;

ExtReal Diameter(ExtReal degrees) { return std::fmod(degrees, 180.0L); }

// The distance of two diameters, in [0, 90] degrees.
ExtReal DiameterDistance(ExtReal a, ExtReal b) {
  const ExtReal d = std::fabs(Diameter(a) - Diameter(b));
  return std::min(d, 180.0L - d);
}

// An angle of 2θ space (radians) as the axis θ in [0, 180) degrees.
ExtReal AxisOf(ExtReal q, ExtReal p) {
  ExtReal axis = std::atan2(q, p) / 2.0L / kDegree;
  if (axis < 0.0L) axis += 180.0L;
  return axis >= 180.0L ? axis - 180.0L : axis;
}

// The change of each zone's reading per unit of the curvature coefficient c
// of z = c·r², by the central difference of the paraboloid's readings.
std::vector<ExtReal> Sensitivities(const ReductionState& state) {
  const ExtReal c = 1.0L / (2.0L * state.curvatureRadius);
  const ExtReal h = c * 1.0e-6L;
  const ConicProfile more{0.0L, 1.0L / (2.0L * (c + h)), -1.0L};
  const ConicProfile less{0.0L, 1.0L / (2.0L * (c - h)), -1.0L};
  std::vector<ExtReal> g;
  for (int z = 1; z <= state.zoneCount; ++z) {
    const ExtReal r = state.zoneRadius[z];
    const ExtReal up = ExpectedReadings(state, more, r).capX;
    const ExtReal down = ExpectedReadings(state, less, r).capX;
    g.push_back((up - down) / (2.0L * h));
  }
  return g;
}

bool Missed(const ReadingSet& set, int z) {
  return std::find(set.missedZones.begin(), set.missedZones.end(), z) != set.missedZones.end();
}

// The normal equations of (p, q) with f eliminated zone by zone (each zone's
// readings and regressors taken about their mean over the sets that read it),
// and the sum of squares of the readings so taken.
struct Normal {
  ExtReal a = 0.0L, b = 0.0L, c = 0.0L;  // [[a, b], [b, c]]
  ExtReal bp = 0.0L, bq = 0.0L;
  ExtReal xx = 0.0L;
  int observations = 0;  // Σ over zones of (sets reading it − 1)
};

Normal NormalEquations(const ReadingSets& sets, const std::vector<ExtReal>& g) {
  Normal n;
  for (int z = 1; z <= int(g.size()); ++z) {
    std::vector<ExtReal> x, u, v;
    for (int s = 1; s <= sets.sets.size(); ++s) {
      const ReadingSet& set = sets.sets[s];
      if (Missed(set, z)) continue;
      const ExtReal theta = 2.0L * *set.angleDegrees * kDegree;
      x.push_back(set.capX[z] + set.zeroOffset);
      u.push_back(g[std::size_t(z - 1)] * std::cos(theta));
      v.push_back(g[std::size_t(z - 1)] * std::sin(theta));
    }
    if (x.size() < 2) continue;
    ExtReal mx = 0.0L, mu = 0.0L, mv = 0.0L;
    for (std::size_t i = 0; i < x.size(); ++i) {
      mx += x[i];
      mu += u[i];
      mv += v[i];
    }
    const ExtReal count = ExtReal(x.size());
    mx /= count;
    mu /= count;
    mv /= count;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const ExtReal dx = x[i] - mx, du = u[i] - mu, dv = v[i] - mv;
      n.a += du * du;
      n.b += du * dv;
      n.c += dv * dv;
      n.bp += du * dx;
      n.bq += dv * dx;
      n.xx += dx * dx;
    }
    n.observations += int(x.size()) - 1;
  }
  return n;
}

std::vector<ExtReal> DistinctDiameters(const ReadingSets& sets) {
  std::vector<ExtReal> angles;
  for (int s = 1; s <= sets.sets.size(); ++s) {
    const ExtReal a = Diameter(*sets.sets[s].angleDegrees);
    const bool known = std::any_of(angles.begin(), angles.end(), [a](ExtReal b) {
      return DiameterDistance(a, b) < kSameDiameterDegrees;
    });
    if (!known) angles.push_back(a);
  }
  std::sort(angles.begin(), angles.end());
  return angles;
}

std::string WhyNot(const ReadingSets& sets, bool anyAngle) {
  const std::string head = "Astigmatism cannot be inferred from these readings: ";
  if (!anyAngle) {
    return head + "no set gives the angle of the diameter it was read along";
  }
  if (!sets.sharedZero) {
    if (sets.relative) {
      return head +
             "each set's relative readings have their own zero (its mean is removed), which "
             "takes away the offsets between diameters that astigmatism makes; shared_zero = "
             "true says they share one";
    }
    return head +
           "the sets are not said to share one micrometer zero, and astigmatism shows only in "
           "the offsets between diameters (shared_zero = true says they share one)";
  }
  return "";
}

// The estimate and the covariance factor (the covariance is sigma² times it)
// of (p, q): the inverse of the normal matrix, or along its one seen direction.
struct Solved {
  ExtReal p = 0.0L, q = 0.0L;
  ExtReal explained = 0.0L;  // the part of xx the fit takes
  // A lower-triangular root L of the covariance factor: draws are L·(z1, z2).
  ExtReal l11 = 0.0L, l21 = 0.0L, l22 = 0.0L;
  ExtReal ex = 1.0L, ey = 0.0L;  // the seen direction, when one
};

Solved SolveOne(const Normal& n) {
  // The eigenvector of the larger eigenvalue of [[a, b], [b, c]].
  const ExtReal half = 0.5L * (n.a - n.c);
  const ExtReal lambda = 0.5L * (n.a + n.c) + std::sqrt(half * half + n.b * n.b);
  Solved s;
  ExtReal ex = n.b, ey = lambda - n.a;
  if (std::fabs(ex) + std::fabs(ey) == 0.0L) {
    ex = n.a >= n.c ? 1.0L : 0.0L;
    ey = n.a >= n.c ? 0.0L : 1.0L;
  }
  const ExtReal norm = std::hypot(ex, ey);
  s.ex = ex / norm;
  s.ey = ey / norm;
  const ExtReal along = s.ex * n.bp + s.ey * n.bq;
  const ExtReal t = along / lambda;
  s.p = t * s.ex;
  s.q = t * s.ey;
  s.explained = t * along;
  const ExtReal root = 1.0L / std::sqrt(lambda);
  s.l11 = root * s.ex;
  s.l21 = root * s.ey;
  return s;
}

Solved SolveTwo(const Normal& n) {
  Solved s;
  const ExtReal det = n.a * n.c - n.b * n.b;
  s.p = (n.c * n.bp - n.b * n.bq) / det;
  s.q = (n.a * n.bq - n.b * n.bp) / det;
  s.explained = s.p * n.bp + s.q * n.bq;
  // The inverse [[c, −b], [−b, a]] / det and its Cholesky root.
  const ExtReal i11 = n.c / det, i21 = -n.b / det, i22 = n.a / det;
  s.l11 = std::sqrt(i11);
  s.l21 = i21 / s.l11;
  s.l22 = std::sqrt(std::max(0.0L, i22 - s.l21 * s.l21));
  return s;
}

// The wrapped difference of two axes, in (−90, 90] degrees.
ExtReal AxisDifference(ExtReal a, ExtReal b) {
  ExtReal d = a - b;
  while (d > 90.0L) d -= 180.0L;
  while (d <= -90.0L) d += 180.0L;
  return d;
}

void AttachInterval(const Solved& s, std::uint64_t seed, ExtReal pvPerUnit,
                    DiameterAstigmatism& out) {
  const ExtReal sigma = out.sigmaMm;
  std::vector<ExtReal> pv, axis, noise;
  // Past some hundreds of degrees of freedom the Student-t is the normal to
  // well within the trials' own scatter, and its chi-square would cost that
  // many deviates a trial.
  const int nu = out.degreesOfFreedom > kNormalBeyond ? kKnownSigma : out.degreesOfFreedom;
  for (int t = 0; t < kAstigmatismTrials; ++t) {
    const DeviateKey normal{seed, std::uint64_t(t), 0, DeviateStream::astigmatismNormal};
    const DeviateKey chi{seed, std::uint64_t(t), 0, DeviateStream::astigmatismChiSquare};
    const ExtReal scale = sigma * StudentScale(chi, nu);
    const ExtReal z1 = NormalDeviate(normal, 0);
    const ExtReal z2 = NormalDeviate(normal, 1);
    const ExtReal dp = scale * (s.l11 * z1);
    const ExtReal dq = scale * (s.l21 * z1 + s.l22 * z2);
    const ExtReal p = s.p + dp, q = s.q + dq;
    pv.push_back(pvPerUnit * std::hypot(p, q));
    axis.push_back(AxisDifference(AxisOf(q, p), out.axisDegrees));
    noise.push_back(pvPerUnit * std::hypot(dp, dq));
  }
  std::sort(pv.begin(), pv.end());
  std::sort(axis.begin(), axis.end());
  std::sort(noise.begin(), noise.end());
  out.hasInterval = true;
  out.pvLow95 = SortedQuantile(pv, 0.025L);
  out.pvLow80 = SortedQuantile(pv, 0.10L);
  out.pvHigh80 = SortedQuantile(pv, 0.90L);
  out.pvHigh95 = SortedQuantile(pv, 0.975L);
  out.axisLow80 = out.axisDegrees + SortedQuantile(axis, 0.10L);
  out.axisHigh80 = out.axisDegrees + SortedQuantile(axis, 0.90L);
  out.detectionPvWaves = SortedQuantile(noise, 0.95L);
}

}  // namespace

DiameterAstigmatism EstimateAstigmatism(const ReductionState& state, const ReadingSets& sets,
                                        std::uint64_t seed) {
  DiameterAstigmatism out;
  bool anyAngle = false;
  for (int s = 1; s <= sets.sets.size(); ++s)
    anyAngle = anyAngle || bool(sets.sets[s].angleDegrees);
  out.asked = anyAngle || sets.sharedZeroGiven;
  if (!out.asked) return out;
  out.cannotInfer = WhyNot(sets, anyAngle);
  if (!out.cannotInfer.empty()) return out;
  out.anglesDegrees = DistinctDiameters(sets);
  if (out.anglesDegrees.size() < 2) {
    out.cannotInfer =
        "Astigmatism cannot be inferred from these readings: they were all read along one "
        "diameter";
    return out;
  }
  out.oneComponent = out.anglesDegrees.size() == 2;
  const Normal n = NormalEquations(sets, Sensitivities(state));
  // Offsets between diameters are seen only at zones read along two or more;
  // where the sets left out one another's zones there is nothing to solve.
  const ExtReal det = n.a * n.c - n.b * n.b;
  const bool seen = out.oneComponent ? n.a + n.c > 0.0L : det > 1e-12L * n.a * n.c;
  if (!seen) {
    out.cannotInfer =
        "Astigmatism cannot be inferred from these readings: too few zones were read along "
        "more than one diameter";
    return out;
  }
  const Solved s = out.oneComponent ? SolveOne(n) : SolveTwo(n);
  out.p = s.p;
  out.q = s.q;
  // Surface P-V 2·A·a² over the mirror, twice that in the wavefront.
  const ExtReal a = state.outerRadius;
  const ExtReal pvPerUnit = 4.0L * a * a / kWavelengthMm;
  out.pvWaves = pvPerUnit * std::hypot(s.p, s.q);
  out.axisDegrees =
      out.oneComponent && std::hypot(s.p, s.q) == 0.0L ? AxisOf(s.ey, s.ex) : AxisOf(s.q, s.p);
  if (out.oneComponent) {
    // Two diameters see the same astigmatism along both where its axis lies
    // on a bisector of them: the seen axis turned by 45°.
    out.blindAxisDegrees = std::fmod(AxisOf(s.ey, s.ex) + 45.0L, 90.0L);
  }
  out.degreesOfFreedom = n.observations - (out.oneComponent ? 1 : 2);
  if (out.degreesOfFreedom >= 1) {
    const ExtReal rss = std::max(0.0L, n.xx - s.explained);
    out.sigmaMm = std::sqrt(rss / ExtReal(out.degreesOfFreedom));
    AttachInterval(s, seed, pvPerUnit, out);
  } else {
    out.degreesOfFreedom = 0;
  }
  return out;
}

// The surface equation of each test: the slope (or, for the poor man's caustic
// test, the curvature) that the located point of a zone and the light source
// imply at a surface point, with the integrands of six moments of the height.
#pragma once

#include <cmath>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// Number of state components the test integrates: 8 for the poor man's
// caustic test (height, moments, slope), 7 for the others.
int SurfaceComponentCount(TestKind testKind);

// The derivative at radius r of the state y (y[1] height z, y[2..7] moments,
// y[8] slope u for the poor man's caustic test) for the located point
// (Y, X) = (capY, capX) of the zone there, by testKind and sourceMode, with the
// fixed source at z = sourceDistance. Writes dy[1..7], and dy[8] for the poor
// man's caustic test only (dy[1] is then u); y[8] is read only then. A zero
// divisor or the root of a negative number traps as floating-point faults do.
void SurfaceDerivatives(const ReductionState& state, ExtReal r, ExtReal capX, ExtReal capY,
                        ConstRealView1 y, RealView1 dy);

// The radius and its powers that the moments' integrands take, each formed
// as SurfaceDerivativesOf forms it: r^2 = r * r, r^3 = r^2 * r, r^4 = r^2 * r^2.
struct MomentRadius {
  ExtReal r;
  ExtReal r2;
  ExtReal r3;
  ExtReal r4;
};

inline MomentRadius MomentRadiusOf(ExtReal r) {
  const ExtReal r2 = r * r;
  return {r, r2, r2 * r, r2 * r2};
}

// The integrand of moment component i (2..7) of the state at the height z:
// z, z r, z r^2, z r^3, z r^4 and z^2 r.
template <int kComponent>
inline ExtReal MomentIntegrand(ExtReal z, const MomentRadius& radius) {
  static_assert(kComponent >= 2 && kComponent <= 7);
  if constexpr (kComponent == 2) return z;
  if constexpr (kComponent == 3) return z * radius.r;
  if constexpr (kComponent == 4) return z * radius.r2;
  if constexpr (kComponent == 5) return z * radius.r3;
  if constexpr (kComponent == 6) return z * radius.r4;
  if constexpr (kComponent == 7) return z * z * radius.r;
}

// The derivatives of the surface itself at radius r (r2 = r * r): the slope
// z' (dy[1]) and, for the poor man's caustic test, the curvature u' (dy[8]),
// from the height z, the slope u (poor man's caustic test only) and the
// located point (Y, X) = (capY, capX) as capXZ = X - z, for the test kKind
// with the source kMode. The moments do not feed back into them.
struct SurfaceSlope {
  ExtReal dz = 0.0L;
  ExtReal du = 0.0L;
};

template <TestKind kKind, SourceMode kMode>
inline SurfaceSlope SurfaceSlopeOf(const ReductionState& state, ExtReal r, ExtReal r2,
                                   ExtReal capXZ, ExtReal capY, ExtReal z, ExtReal u) {
  constexpr bool kPoorMan = kKind == TestKind::poorMan;
  SurfaceSlope d;
  if constexpr (kPoorMan) d.dz = u;

  if constexpr (kMode == SourceMode::moving) {
    if constexpr (kPoorMan) {
      // The located point is the centre of curvature, which lies
      // (1 + u^2) / z'' beyond the surface point along the axis.
      d.du = (u * u + 1.0L) / capXZ;
    } else {
      // The normal at (r, z) passes through the located point (Y, X).
      d.dz = (r - capY) / capXZ;
    }
  } else {
    const ExtReal r0 = state.sourceDistance;
    if constexpr (!kPoorMan) {
      // The normal bisects the unit vectors to the source (0, R0), at
      // distance s2, and to the located point, at distance s1, through which
      // the reflected ray passes.
      const ExtReal dYr = capY - r;
      const ExtReal s1 = std::sqrt(capXZ * capXZ + dYr * dYr);
      const ExtReal r0z = r0 - z;
      const ExtReal s2 = std::sqrt(r0z * r0z + r2);
      d.dz = (s1 * r + (r - capY) * s2) / (r0z * s1 + capXZ * s2);
    } else {
      // Tangential focusing of the reflected pencil at the axial position X:
      // 1/s + 1/d = 2/(rho cos(theta)) with rho = v^3 / z'', s the distance
      // to the source. p/s is cos(theta) and q/v its sine, so v^2 - q^2 is
      // v^2 cos^2(theta) >= 0; m is the length along the reflected ray per
      // unit of axial distance, so d is the distance along it to the axial
      // position X.
      const ExtReal v = std::sqrt(u * u + 1.0L);
      const ExtReal w = r0 - z;
      const ExtReal s = std::sqrt(w * w + r2);
      const ExtReal p = (u * r + w) / v;
      const ExtReal q = (r - w * u) / s;
      const ExtReal m = (q * u - std::sqrt(v * v - q * q)) / (q * q - 1.0L);
      const ExtReal dist = capXZ * m;
      d.du = 0.5L * (v * v * v) * p * (1.0L / s + 1.0L / dist) / s;
    }
  }
  return d;
}

// SurfaceDerivatives for the test kKind with the source kMode (state's own
// testKind and sourceMode are not read), inline: a march that knows its test
// calls it without a call and without the other tests' branches, with the
// same operations in the same order. SurfaceDerivatives is this, chosen by
// the record's test and source.
template <TestKind kKind, SourceMode kMode>
inline void SurfaceDerivativesOf(const ReductionState& state, ExtReal r, ExtReal capX, ExtReal capY,
                                 ConstRealView1 y, RealView1 dy) {
  constexpr bool kPoorMan = kKind == TestKind::poorMan;
  const ExtReal z = y[1];
  // X - z first, as ever: with the traps enabled the first operation that
  // faults is the one the run reports.
  const ExtReal capXZ = capX - z;
  const ExtReal u = kPoorMan ? y[8] : 0.0L;
  const MomentRadius radius = MomentRadiusOf(r);
  dy[2] = MomentIntegrand<2>(z, radius);
  dy[3] = MomentIntegrand<3>(z, radius);
  dy[4] = MomentIntegrand<4>(z, radius);
  dy[5] = MomentIntegrand<5>(z, radius);
  dy[6] = MomentIntegrand<6>(z, radius);
  dy[7] = MomentIntegrand<7>(z, radius);
  const SurfaceSlope d = SurfaceSlopeOf<kKind, kMode>(state, r, radius.r2, capXZ, capY, z, u);
  dy[1] = d.dz;
  if constexpr (kPoorMan) dy[8] = d.du;
}

// The right-hand side that the integrator calls: SurfaceDerivatives with X and
// Y from the reading fits at r (X from knotsX/coefX in r for the Foucault test
// and in r^2 otherwise; Y from knotsY/coefY in r^3 for the caustic test, 0
// otherwise). dy[8] is left untouched with 7 components.
void SurfaceRhs(const ReductionState& state, ExtReal r, ConstRealView1 y, RealView1 dy);

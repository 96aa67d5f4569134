// The surface equation of the Foucault, caustic and poor man's caustic tests
// for a light source that moves with the knife-edge or stays fixed on the axis.
#include "reduction/surface_rhs.h"

#include <cmath>

#include "reduction/reading_fit.h"

int SurfaceComponentCount(TestKind testKind) { return testKind == TestKind::poorMan ? 8 : 7; }

void SurfaceDerivatives(const ReductionState& state, ExtReal r, ExtReal capX, ExtReal capY,
                        ConstRealView1 y, RealView1 dy) {
  const bool poorMan = state.testKind == TestKind::poorMan;
  const ExtReal z = y[1];
  const ExtReal capXZ = capX - z;
  ExtReal u = 0.0L;
  if (poorMan) {
    u = y[8];
    dy[1] = u;
  }

  const ExtReal r2 = r * r;
  dy[2] = z;
  dy[3] = z * r;
  dy[4] = z * r2;
  dy[5] = z * (r2 * r);
  dy[6] = z * (r2 * r2);
  dy[7] = z * z * r;

  if (state.sourceMode == SourceMode::moving) {
    if (poorMan) {
      // The located point is the centre of curvature, which lies
      // (1 + u^2) / z'' beyond the surface point along the axis.
      dy[8] = (u * u + 1.0L) / capXZ;
    } else {
      // The normal at (r, z) passes through the located point (Y, X).
      dy[1] = (r - capY) / capXZ;
    }
    return;
  }

  const ExtReal r0 = state.sourceDistance;
  if (!poorMan) {
    // The normal bisects the unit vectors to the source (0, R0), at distance
    // s2, and to the located point, at distance s1, through which the
    // reflected ray passes.
    const ExtReal dYr = capY - r;
    const ExtReal s1 = std::sqrt(capXZ * capXZ + dYr * dYr);
    const ExtReal r0z = r0 - z;
    const ExtReal s2 = std::sqrt(r0z * r0z + r2);
    dy[1] = (s1 * r + (r - capY) * s2) / (r0z * s1 + capXZ * s2);
    return;
  }

  // Tangential focusing of the reflected pencil at the axial position X:
  // 1/s + 1/d = 2/(rho cos(theta)) with rho = v^3 / z'', s the distance to
  // the source. p/s is cos(theta) and q/v its sine, so v^2 - q^2 is
  // v^2 cos^2(theta) >= 0; m is the length along the reflected ray per unit
  // of axial distance, so d is the distance along it to the axial position X.
  const ExtReal v = std::sqrt(u * u + 1.0L);
  const ExtReal w = r0 - z;
  const ExtReal s = std::sqrt(w * w + r2);
  const ExtReal p = (u * r + w) / v;
  const ExtReal q = (r - w * u) / s;
  const ExtReal m = (q * u - std::sqrt(v * v - q * q)) / (q * q - 1.0L);
  const ExtReal d = capXZ * m;
  dy[8] = 0.5L * (v * v * v) * p * (1.0L / s + 1.0L / d) / s;
}

void SurfaceRhs(const ReductionState& state, ExtReal r, ConstRealView1 y, RealView1 dy) {
  ExtReal capX = 0.0L;
  ExtReal capY = 0.0L;
  if (state.testKind == TestKind::foucault) {
    capX = SplineValue(state, r, 1, state.knotsX, state.coefX);
  } else {
    capX = SplineValue(state, r, 2, state.knotsX, state.coefX);
  }
  if (state.testKind == TestKind::caustic) {
    capY = SplineValue(state, r, 3, state.knotsY, state.coefY);
  }
  SurfaceDerivatives(state, r, capX, capY, y, dy);
}

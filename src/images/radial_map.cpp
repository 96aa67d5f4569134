// The law of reflection in the meridian plane of each zone.
#include "images/radial_map.h"

#include <algorithm>
#include <cmath>

namespace {

// Far outside any image, and small enough to interpolate without overflow.
constexpr ExtReal kNoCrossing = 1e30L;

}  // namespace

RadialSurface SurfaceOfProfile(const std::vector<ExtReal>& r, const std::vector<ExtReal>& z) {
  RadialSurface s{r, z, std::vector<ExtReal>(r.size(), 0.0L)};
  const std::size_t n = r.size();
  if (n < 2) return s;
  // The derivative of the parabola through three samples at the middle one,
  // and at an end for the end slopes.
  const auto three = [&](std::size_t i0, std::size_t i1, std::size_t i2, std::size_t at) {
    const ExtReal x0 = r[i0], x1 = r[i1], x2 = r[i2], x = r[at];
    const ExtReal l0 = ((x - x1) + (x - x2)) / ((x0 - x1) * (x0 - x2));
    const ExtReal l1 = ((x - x0) + (x - x2)) / ((x1 - x0) * (x1 - x2));
    const ExtReal l2 = ((x - x0) + (x - x1)) / ((x2 - x0) * (x2 - x1));
    return z[i0] * l0 + z[i1] * l1 + z[i2] * l2;
  };
  if (n == 2) {
    const ExtReal m = (z[1] - z[0]) / (r[1] - r[0]);
    s.slope = {m, m};
  } else {
    for (std::size_t i = 1; i + 1 < n; ++i) s.slope[i] = three(i - 1, i, i + 1, i);
    s.slope[0] = three(0, 1, 2, 0);
    s.slope[n - 1] = three(n - 3, n - 2, n - 1, n - 1);
  }
  if (r[0] == 0.0L) s.slope[0] = 0.0L;
  return s;
}

RadialSurface ConicSurface(const std::vector<ExtReal>& r, ExtReal vertexRadius, ExtReal conic,
                           ExtReal z0) {
  RadialSurface s;
  const ExtReal bigR = vertexRadius;
  for (ExtReal x : r) {
    const ExtReal q = bigR * bigR - (1.0L + conic) * x * x;
    if (!(q > 0.0L)) break;
    const ExtReal root = std::sqrt(q);
    s.r.push_back(x);
    s.z.push_back(z0 + x * x / (bigR + root));
    s.slope.push_back(x / root);
  }
  return s;
}

namespace {

// The reflected ray's direction (r, z components) at the surface point
// (rho, z) of slope m, lit from the source on the axis at sourceZ: the
// incident direction d and the normal n = (-m, 1) / sqrt(1 + m^2) in the
// meridian plane, d' = d - 2 (d.n) n.
void ReflectedDirection(ExtReal rho, ExtReal z, ExtReal slope, ExtReal sourceZ, ExtReal& rr,
                        ExtReal& rz) {
  const ExtReal norm = std::sqrt(1.0L + slope * slope);
  const ExtReal nr = -slope / norm;
  const ExtReal nz = 1.0L / norm;
  const ExtReal dz0 = z - sourceZ;
  const ExtReal length = std::sqrt(rho * rho + dz0 * dz0);
  const ExtReal dr = rho / length;
  const ExtReal dz = dz0 / length;
  const ExtReal dn = dr * nr + dz * nz;
  rr = dr - 2.0L * dn * nr;
  rz = dz - 2.0L * dn * nz;
}

}  // namespace

ExtReal ReflectedCrossing(ExtReal rho, ExtReal z, ExtReal slope, ExtReal sourceZ, ExtReal planeZ) {
  ExtReal rr = 0.0L;
  ExtReal rz = 0.0L;
  ReflectedDirection(rho, z, slope, sourceZ, rr, rz);
  if (rz == 0.0L) return rr < 0.0L ? -kNoCrossing : kNoCrossing;
  return rho + (planeZ - z) / rz * rr;
}

ExtReal AxisCrossing(ExtReal rho, ExtReal z, ExtReal slope, ExtReal sourceZ, bool moving) {
  if (!(rho > 0.0L) || slope == 0.0L) return sourceZ;
  // The source on the normal sends the light back along it.
  if (moving) return z + rho / slope;
  ExtReal rr = 0.0L;
  ExtReal rz = 0.0L;
  ReflectedDirection(rho, z, slope, sourceZ, rr, rz);
  if (rr == 0.0L) return sourceZ;
  return z - rho / rr * rz;
}

std::vector<ExtReal> RadialMap(const RadialSurface& surface, ExtReal sourceZ, ExtReal planeZ) {
  std::vector<ExtReal> xi(surface.r.size());
  for (std::size_t i = 0; i < xi.size(); ++i) {
    xi[i] = ReflectedCrossing(surface.r[i], surface.z[i], surface.slope[i], sourceZ, planeZ);
  }
  return xi;
}

ExtReal MapAt(const RadialSurface& surface, const std::vector<ExtReal>& xi, ExtReal r) {
  const std::vector<ExtReal>& x = surface.r;
  if (x.empty() || xi.empty()) return 0.0L;
  if (r <= x.front()) return xi.front();
  if (r >= x.back()) return xi.back();
  const std::size_t hi = std::size_t(std::upper_bound(x.begin(), x.end(), r) - x.begin());
  const std::size_t lo = hi - 1;
  const ExtReal f = (r - x[lo]) / (x[hi] - x[lo]);
  return xi[lo] + (xi[hi] - xi[lo]) * f;
}

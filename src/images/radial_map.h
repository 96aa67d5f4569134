// Where the light of each zone crosses the plane of the knife-edge or the
// grating: one radial function xi(rho; L_s, L_k) describes every image of a
// rotationally symmetric mirror, since a ray from a source on the axis stays
// in the meridian plane of the point it strikes.
#pragma once

#include <vector>

#include "numerics/ext_real.h"

// A rotationally symmetric surface sampled along one radius: z is axial,
// measured towards the centre of curvature in the frame of the readings, and
// slope is dz/dr. The radii increase.
struct RadialSurface {
  std::vector<ExtReal> r;      // mm
  std::vector<ExtReal> z;      // mm
  std::vector<ExtReal> slope;  // dz/dr
};

// The measured surface from its profile on the radial grid (at least 2
// samples): the slopes by the three-point differences of the uneven grid,
// one-sided at the ends (a sample on the axis, r = 0, has slope 0, as a
// smooth surface of revolution must).
RadialSurface SurfaceOfProfile(const std::vector<ExtReal>& r, const std::vector<ExtReal>& z);

// A conic of vertex radius R and conic constant K, its vertex at z0, sampled
// at the radii r: z = z0 + r^2 / (R (1 + sqrt(1 - (1 + K) r^2 / R^2))),
// dz/dr = r / sqrt(R^2 - (1 + K) r^2). The best-fit parabola is K = -1.
// Radii beyond the conic's own edge (1 - (1 + K) r^2 / R^2 <= 0) are not
// sampled.
RadialSurface ConicSurface(const std::vector<ExtReal>& r, ExtReal vertexRadius, ExtReal conic,
                           ExtReal z0);

// The radial crossing xi of the reflected ray with the plane Z = planeZ, for
// the surface point (rho, z) of slope m lit from a source on the axis at Z =
// sourceZ. The normal n = (-m, 1) / sqrt(1 + m^2) in the meridian plane, the
// incident direction d from the source to the point, the reflected
// d' = d - 2 (d.n) n, and xi = rho + t d'_r with t = (planeZ - z) / d'_z.
// Positive xi lies on the zone's own side of the axis; a moving source is
// sourceZ = planeZ. A reflected ray parallel to the plane has no crossing:
// it gives xi = 1e30 mm, on its side, far outside any image.
ExtReal ReflectedCrossing(ExtReal rho, ExtReal z, ExtReal slope, ExtReal sourceZ, ExtReal planeZ);

// The plane Z at which the reflected ray of the point (rho, z) of slope m,
// lit from the source on the axis at sourceZ, crosses the axis: where the
// knife-edge greys that zone. A moving source (`moving`, sourceZ unused)
// stands on the normal there, whose crossing is z + rho / m. For a point on
// the axis, a flat slope or a ray parallel to the axis there is no crossing:
// it returns sourceZ.
ExtReal AxisCrossing(ExtReal rho, ExtReal z, ExtReal slope, ExtReal sourceZ, bool moving);

// ReflectedCrossing at every sample of the surface.
std::vector<ExtReal> RadialMap(const RadialSurface& surface, ExtReal sourceZ, ExtReal planeZ);

// The radial map read between its samples: linear in r, the end values
// outside.
ExtReal MapAt(const RadialSurface& surface, const std::vector<ExtReal>& xi, ExtReal r);

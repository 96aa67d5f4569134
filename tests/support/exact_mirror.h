// Exact zone readings of a known mirror, a conic with an optional zonal ring, from
// the ray geometry of each test; and the measurement file that holds them. The
// reduction tests and the bundled examples take their readings from here, so that
// the program is checked against geometry rather than against its own formulas.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"

// The mirror, in the frame of the measurement file: r is the distance from the
// axis, z the axial position from the surface towards the centre of curvature,
// z = 0 at the surface point at innerRadius. Its profile is
//   z(r) = zc(r) + e(r) - zc(b) - e(b),
//   zc(r) = r² / (R (1 + √(1 − (1 + K) r² / R²)))         (the conic),
//   e(r)  = h (exp(−((r − c)/w)²) + exp(−((r + c)/w)²))    (the zonal ring),
// with b = innerRadius, R = vertexRadius, K = conicConstant, h = ringHeight,
// c = ringRadius, w = ringWidth. The ring is a Gaussian bump at radius c with its
// mirror image at −c, which makes e even in r, so the surface stays smooth on the
// axis; for c several w from the axis the image term is negligible there.
// Every length is in millimetres (a ring of 30 nm has ringHeight 0.00003).
struct MirrorShape {
  ExtReal outerRadius = 0.0L;    // a, the edge; written to the file, not used by the geometry
  ExtReal innerRadius = 0.0L;    // b, radius of the central hole, 0 for none; z(b) = 0
  ExtReal vertexRadius = 0.0L;   // R > 0, radius of curvature at the vertex
  ExtReal conicConstant = 0.0L;  // K: 0 sphere, −1 paraboloid, < −1 hyperbola
  ExtReal ringHeight = 0.0L;     // h, 0 for a pure conic
  ExtReal ringRadius = 0.0L;     // c
  ExtReal ringWidth = 1.0L;      // w > 0 (read only when ringHeight is not 0)
};

// The mirror of the bundled 200 mm examples: a 200 mm f/5 paraboloid with a
// 30 nm raised zone 20 mm wide at 60 mm, with or without a 50 mm hole.
MirrorShape RingedParaboloidExampleMirror(bool withHole);

// The mirror of examples/foucault-hyperboloid.txt: a 300 mm f/4 hyperboloid of
// K = -1.2, as the primary of a fast corrected Newtonian is figured, with a 30 nm
// raised zone 20 mm wide at 90 mm. Read against its target conic it shows the
// zone alone.
MirrorShape HyperboloidExampleMirror();

// A point or a direction in the meridional plane, in (r, z).
struct PlanePoint {
  ExtReal r = 0.0L;
  ExtReal z = 0.0L;
};

// The readings of one zone as a measurement file holds them: capX the axial, capY
// the lateral reading (0 except for the caustic test).
struct ZoneReading {
  ExtReal capX = 0.0L;
  ExtReal capY = 0.0L;
};

// The profile z(r), its slope z'(r) and its second derivative z''(r), all in
// closed form. r must lie where the conic is defined, (1 + K) r² < R².
ExtReal SurfaceHeight(const MirrorShape& mirror, ExtReal r);
ExtReal SurfaceSlope(const MirrorShape& mirror, ExtReal r);
ExtReal SurfaceSecondDerivative(const MirrorShape& mirror, ExtReal r);

// The radius of curvature of the meridian section at r, (1 + z'²)^(3/2) / z''.
ExtReal MeridionalRadius(const MirrorShape& mirror, ExtReal r);

// The unit surface normal at r, pointing from the surface towards the centre of
// curvature (positive z component): (−z', 1) / √(1 + z'²).
PlanePoint SurfaceNormal(const MirrorShape& mirror, ExtReal r);

// The centre of curvature of the meridian section at r (the evolute of the
// profile): the surface point plus MeridionalRadius times SurfaceNormal. Its r
// is negative beyond the axis, as for every zone of a paraboloid.
PlanePoint CentreOfCurvature(const MirrorShape& mirror, ExtReal r);

// The unit direction of the ray from a source on the axis at z = sourceDistance,
// reflected at the surface point at r. For a source in front of the vertex it is
// (0, 1) at r = 0, where the ray returns along the axis.
PlanePoint ReflectedDirection(const MirrorShape& mirror, ExtReal sourceDistance, ExtReal r);

// The tangential (meridional) focus of the pencil from a source on the axis at
// z = sourceDistance, reflected at the zone r: the point where the reflected ray
// of r touches the envelope of the reflected rays of all zones, found by
// differentiating the ray family in closed form (not by the Coddington equation,
// which the tests use to check it). Where the reflected rays of neighbouring zones
// run parallel the focus lies at infinity and the division by zero shows it.
PlanePoint TangentialFocus(const MirrorShape& mirror, ExtReal sourceDistance, ExtReal r);

// The readings of the zone at radius r >= 0 for a test of the given kind, with a
// moving source when sourceDistance is 0 and otherwise a fixed source on the axis
// at z = sourceDistance, as on the source line of a measurement file:
//   moving Foucault:   capX where the normal at r meets the axis, z + r/z';
//   moving caustic:    the centre of curvature (capY its r, negative beyond the axis);
//   moving poor man's: the axial coordinate of the centre of curvature;
//   fixed Foucault:    capX where the reflected ray crosses the axis;
//   fixed caustic:     the tangential focus (capY its r, positive on the zone's side);
//   fixed poor man's:  the axial coordinate of the tangential focus.
// At r = 0 the Foucault readings are their paraxial limits (the centre of
// curvature, or the tangential focus, of the vertex).
ZoneReading ExactReadings(const MirrorShape& mirror, TestKind kind, ExtReal sourceDistance,
                          ExtReal r);

// The moving-source knife-edge reading of the zone at radius r > 0 along the
// diameter at angle diameterDegrees of the mirror with primary astigmatism
// added to its surface: z(x, y) = z(ρ) + A·((x² − y²) cos 2θ0 + 2xy sin 2θ0),
// θ0 = axisDegrees, from the 3-D geometry: the surface gradient at the point
// (r cos θ, r sin θ) in Cartesian coordinates, and the axial position where
// the normal's projection on the plane of the diameter and the axis (the
// knife cuts across the diameter, so a tilt along its edge is not seen)
// crosses the axis, z + r/(∇z·e) with e the diameter's direction.
ExtReal AstigmaticKnifeReading(const MirrorShape& mirror, ExtReal astigmatism, ExtReal axisDegrees,
                               ExtReal diameterDegrees, ExtReal r);

// Fixed-point text of a value with the given decimals; a rounded negative zero
// loses its sign.
std::string FixedText(ExtReal value, int decimals);

// At most 6 decimals, without trailing zeros or a trailing point.
std::string TrimmedText(ExtReal value);

// The complete text of a measurement file for the mirror: title, the diameters
// 2a and 2b, the test line, the source line (0 or sourceDistance), a heading line,
// then one line per zone radius (which must be strictly increasing and > 0) with
// the radius, capX and, for the caustic test, capY. The readings are written with
// `decimals` decimals and computed at the radius as written, so the file is exact
// to the rounding of its last decimal. Header numbers and radii are written with
// at most 6 decimals and no trailing zeros. Every line ends in CR LF.
std::string MeasurementFileText(const MirrorShape& mirror, TestKind kind, ExtReal sourceDistance,
                                std::string_view title, std::span<const ExtReal> zoneRadii,
                                int decimals = 6);

// Nine zone radii about evenly spaced from 15 % of the mirror's radius (or
// 1.2 times the hole's radius) to 94 %, as a tester spaces them.
std::vector<ExtReal> NineZones(const MirrorShape& mirror);

// The text of a measurement file (as MeasurementFileText writes it, CR LF line
// ends) with every axial reading x replaced by f(x), written to 6 decimals:
// the slips of a tester made from exact readings.
std::string MapAxialReadings(const std::string& file, const std::function<ExtReal(ExtReal)>& f);

// The input group of a reduction record as the measurement reader would fill
// it from readings of full precision (no file, no rounding): test kind, source
// (moving when sourceDistance is 0), both radii of the mirror, and the exact
// readings at each zone radius (strictly increasing, > 0). Nothing else is
// set, so ReduceMeasurement takes the record as it is.
ReductionState ExactMeasurement(const MirrorShape& mirror, TestKind kind, ExtReal sourceDistance,
                                std::span<const ExtReal> zoneRadii);

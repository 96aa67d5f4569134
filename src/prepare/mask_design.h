// The design of a Couder mask: how many zones, their edges by equal area, the
// radius each opening stands for, and the readings the target conic gives
// there, which the tester should find at the stand.
#pragma once

#include <string>
#include <vector>

#include "input/mask_sheet.h"
#include "model/optical_units.h"
#include "numerics/ext_real.h"

// The ratio, shared by equal-area zones, of the spread of an opening's rays
// along the axis to the depth of its diffraction blur, that the default zone
// count aims at (reckoned in the light of kWavelengthMm).
inline constexpr ExtReal kZoneSpreadToBlur = 0.5L;

// Equal-area zones between the radii r0 < a split the annulus into parts of
// C = (a^2 - r0^2) / (2 N) each. A paraboloid's readings grow as h^2 / (2 R),
// so the rays of every opening spread over C / R along the axis, and its
// diffraction blur there is lambda R^2 / (2 C): their ratio is
// q = 2 C^2 / (lambda R^3). Returns the real N = (a^2 - r0^2) / sqrt(2 q
// lambda R^3) at which the zones reach q; needs a > r0 >= 0 and R > 0.
ExtReal ZoneCountForSpread(ExtReal a, ExtReal r0, ExtReal roc, ExtReal q);

// The zone count of a mask: ZoneCountForSpread at kZoneSpreadToBlur rounded
// to the nearest whole number (halves up), or to the nearest odd one (halves
// up) when `odd`, so that the middle zone holds the circle that halves the
// mirror's area (70.7 % of the radius without a hole); never below 2, nor
// below 3 when the central zone is to stay covered, nor above kMaxZones.
int DefaultZoneCount(ExtReal a, ExtReal r0, ExtReal roc, bool odd, bool centralZone);

// The N + 1 edges of N zones of equal area from r0 to a,
// r_k = sqrt(r0^2 + k (a^2 - r0^2) / N), k = 0 .. N; r_0 = r0 and r_N = a exactly.
std::vector<ExtReal> EqualAreaEdges(ExtReal r0, ExtReal a, int n);

// One opening pair of the mask, as the sheet numbers it.
struct MaskOpening {
  int number = 0;          // 1 .. count, from the centre out
  ExtReal r1 = 0.0L;       // inner edge, mm
  ExtReal r2 = 0.0L;       // outer edge, mm
  ExtReal radius = 0.0L;   // the effective radius by the sheet's rule, mm
  ExtReal reading = 0.0L;  // expected axial reading from zone 1's, mm, growing away from the mirror
  ExtReal lateral = 0.0L;  // caustic test: expected lateral reading, mm; else 0
  ExtReal micrometer = 0.0L;  // the micrometer number to expect, in the sheet's units
};

struct MaskDesign {
  MaskSheet sheet;        // as read, with its title made when it gave none
  int designedZones = 0;  // N of the equal-area division, the covered centre included
  // The sheet's edges, mm, as written in its units (edgeDecimals decimals):
  // from the hole's radius (or from the first edge when the centre stays
  // covered) to the mirror's edge.
  std::vector<ExtReal> edges;
  std::vector<MaskOpening> openings;  // one per zone of the sheet
  ExtReal coveredCentre = 0.0L;       // mm: radius of the covered centre; 0 when it is open
  ExtReal outline = 0.0L;             // mm: where the mask is cut, the edge plus the bevel
  ExtReal chordHalfHeight = 0.0L;     // mm, chord style
  int edgeDecimals = 4;               // of edges and radii in the sheet's units
  int readingDecimals = 4;            // of readings in the sheet's units
};

// Designs the mask of the sheet: the zone count (the sheet's, else
// DefaultZoneCount), the equal-area edges from the hole's radius rounded to
// 0.0001 mm or 0.000001 in as the sheet writes them (every later figure comes
// from the edges as written, so what the reduction reads is what was
// designed), each opening's radius by the sheet's rule, and the readings of
// the target conic (vertex radius roc, conic constant target_conic, -1 when
// not given) there in the sheet's test and source, placed as a reduction
// places every surface (z = 0 at the hole's rim), taken from zone 1's.
// The micrometer numbers start at micrometer_zero (0 when not given) and run
// the way scale says. Throws SheetError naming `path` for a design the mirror
// cannot take: a target conic that does not reach the edge, a chord half
// height not below the inner edge of every opening that has one (the default
// is a fifth of the mirror's radius, or 0.8 of the smallest inner edge above
// 0 where that is less), fewer than two zones left open, zones too narrow
// for their edges as written to increase.
MaskDesign DesignMask(const MaskSheet& sheet, const std::string& path);

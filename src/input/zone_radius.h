// The effective radius of a zone read through a Couder-mask aperture that
// spans the radii r1 < r2: the one radius at which the zone's reading is taken
// to apply.
#pragma once

#include "input/measurement_sheet.h"
#include "numerics/ext_real.h"

// Halfway between the edges: (r1 + r2) / 2.
ExtReal MeanZoneRadius(ExtReal r1, ExtReal r2);

// The root mean square of the radius over the annulus, sqrt((r1^2 + r2^2) / 2):
// the circle that halves the zone's area. Where the zone's reading follows the
// square of the radius, as a paraboloid's does, this is where an area-weighted
// reading belongs.
ExtReal RmsZoneRadius(ExtReal r1, ExtReal r2);

// The average of the two above, (mean + rms) / 2, the rule mirror makers know
// by Carlin's name: it sits between the centre of the aperture and the circle
// that halves its area.
ExtReal CarlinZoneRadius(ExtReal r1, ExtReal r2);

// The radius by the given rule. Needs 0 <= r1 < r2.
ExtReal ZoneRadius(ExtReal r1, ExtReal r2, ZoneRadiusRule rule);

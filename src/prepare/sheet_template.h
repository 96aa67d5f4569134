// The measurement sheet to fill in at the stand: the mirror, the test and the
// mask's edges as the mask was designed, an empty reading set, and as comments
// the readings to expect at each zone.
#pragma once

#include <string>

#include "prepare/mask_design.h"

// The TOML text of the sheet for the design, lines ended by LF: title, units,
// diameter, hole, test, source, roc, readings = "relative", scale, edges (in
// the sheet's units, as the design wrote them), zone_radius, target_conic
// and one [[set]] with an empty axial list (and lateral, for the caustic
// test). Every number reads back as the design holds it (the fewest digits
// that do), so the filled sheet reduces at the radii the mask stands for.
// The comments give, zone by zone, the edges, the effective radius, the
// reading to expect relative to zone 1 in the sheet's units (for the caustic
// test also the lateral reading) and, when micrometer_zero is given, the
// micrometer number to expect.
std::string SheetTemplate(const MaskDesign& design);

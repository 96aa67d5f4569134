// Turning the reading sets of a sheet into the readings of one reduction: the
// micrometer's zero of each set removed, the sets averaged zone by zone, and the
// row placed on the scale by the tape-measured radius of curvature.
#pragma once

#include "input/measurement_sheet.h"
#include "model/reading_sets.h"
#include "model/reduction_state.h"
#include "numerics/indexed_array.h"

// Fills the input group of state (title, testKind, sourceDistance, sourceMode,
// outerRadius, innerRadius, zoneCount, zoneRadius, capX, capY) and summary lines
// 1 and 2, as the classic reader would for the same measurement, and returns
// every set as a reduction of that set alone takes it.
//
// expectedAxial[1..zoneCount] holds, in mm, the axial readings that a
// paraboloid of vertex radius sheet.roc gives at the zone radii in this test
// and source set-up (through z = 0 at the inner radius); it is read only for
// relative readings. With a = the axial readings of a set, negated first for a
// decreasing scale:
//   relative  each set's a minus its mean over the zones; their mean over the
//             sets gives the row c; capX = (c - mean of c) + mean of
//             expectedAxial, so only the differences between zones come from
//             the readings and the radius of curvature places them. A set
//             alone: (a - its mean) + mean of expectedAxial.
//   absolute  capX = the mean of a over the sets; a set alone is its a.
// capY is the mean of the lateral readings over the sets (caustic test), else 0.
// A zone a set leaves out (missedZones) is left out of that set's zero, which
// for relative readings is then its mean over the zones every set reads, and
// of the zone's mean over the sets; the set alone takes that mean there.
// Means are sums in order of zone or set divided by the count.
ReadingSets CombineSheet(const MeasurementSheet& sheet, ConstRealView1 expectedAxial,
                         ReductionState& state);

// The readings that a conic mirror would give, zone by zone, in the test set-up
// of the run: where the light of a zone crosses the axis (knife-edge test) or
// touches its caustic (caustic tests), from the ray geometry of the conic.
#pragma once

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "optics/conic_profile_fit.h"

// Readings as the measurement file holds them: axial positions in the frame
// of the profile (from the surface at innerRadius towards the centre of
// curvature), the lateral one from the axis.
struct ExpectedReading {
  ExtReal capX = 0.0L;  // mm
  ExtReal capY = 0.0L;  // mm, 0 where the test has none
};

// The readings of the conic at zone radius y > 0, which it must reach; reads
// testKind, sourceMode and sourceDistance of the test set-up.
//
// Moving source: the light of a zone returns along its normal.
//   knife-edge   capX where the normal meets the axis, z + R q (q as for the
//                conic's slope r / (R q), so the normal's run r / z' is R q);
//   caustic      the centre of curvature, the surface point moved along the
//                unit normal by the meridional radius rho = (1 + z'^2)^(3/2) / z''
//                (capY negative beyond the axis);
//   poor man's   the axial coordinate of that centre.
// Fixed source on the axis at sourceDistance: the source ray reflected at the
// surface point, with unit direction d.
//   knife-edge   capX where the reflected ray crosses the axis;
//   caustic      the tangential focus at distance t along d,
//                1/t = (2/c)/rho - 1/dist, c the cosine of incidence and dist
//                the distance to the source (capY positive on the zone's side);
//   poor man's   the axial coordinate of that focus.
// A set-up whose tangential focus lies at infinity, (2/c)/rho = 1/dist, has no
// finite reading; the division by zero ends the run through the trap.
ExpectedReading ExpectedReadings(const TestSetup& setup, const ConicProfile& conic, ExtReal y);

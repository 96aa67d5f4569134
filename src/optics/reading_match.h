// How the axial readings of one set compare with the readings that a conic
// gives in a test set-up: the factor between their changes from zone to zone,
// and how far the readings lie from the conic's readings times any factor.
#pragma once

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "optics/conic_profile_fit.h"

// The readings d and the conic's readings e (ExpectedReadings), each about its
// mean over the zones, so that only the changes from zone to zone count (a
// micrometer's zero, or a tape's error in the radius, moves every reading
// alike). Sums over the zones.
struct ReadingMatch {
  int zones = 0;
  ExtReal dd = 0.0L;  // sum of d^2, mm^2
  ExtReal de = 0.0L;  // sum of d e
  ExtReal ee = 0.0L;  // sum of e^2; 0 when the set-up gives no finite readings

  // The RMS of e, mm: how far the conic's readings spread.
  ExtReal ExpectedSpread() const;
  // The least-squares factor s of d = s e (0 when ee is 0).
  ExtReal Scale() const;
  // RMS(d - k e) / RMS(e): 0 when the readings are the conic's readings times
  // k, 1 when they are as far from them as a row of equal readings is (at
  // k = 1). Infinite when ee is 0.
  ExtReal MisfitAt(ExtReal k) const;
};

// The match of the axial readings capX[1..n] at the zone radii
// zoneRadius[1..n] (all above 0) with the readings of `conic` in the test and
// source set-up of `setup` (testKind, sourceMode, sourceDistance). With a
// `base` conic, both the readings and the conic's readings are taken less the
// base's readings first: against the sphere of the same radius, a mirror on
// its way from the sphere to the conic then gives a factor between 0 and 1
// in every set-up, also where the sphere's own readings are not equal (a
// fixed source away from the centre of curvature). The conic's readings are
// computed with the floating-point traps masked: a set-up in which some zone
// has no finite reading (a tangential focus at infinity, a zone beyond an
// oblate conic's rim) gives ee = 0.
ReadingMatch MatchReadings(const ReductionState& setup, const ConicProfile& conic,
                           ConstRealView1 zoneRadius, ConstRealView1 capX,
                           const ConicProfile* base = nullptr);

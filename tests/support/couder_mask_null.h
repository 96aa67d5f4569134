// The knife-edge test of a mirror through a Couder mask, simulated in wave
// optics: where the knife-edge must stand for the two openings of one mask zone
// to look equally bright. Readings taken this way are what a mirror maker gets,
// independent of any rule that assigns a zone one radius.
#pragma once

#include "support/exact_mirror.h"

// One zone of the mask: two openings, one each side of the axis across the
// knife-edge, each the part of the annulus r1 < r < r2 within halfAngle
// (radians) of the line perpendicular to the knife-edge.
struct MaskZone {
  ExtReal r1 = 0.0L;                           // mm
  ExtReal r2 = 0.0L;                           // mm
  ExtReal halfAngle = 0.5235987755982988731L;  // 30 degrees
};

// The moving-source knife-edge reading of the zone: the axial position d (mm,
// in the mirror's frame) of the pinhole source and the knife-edge beside it at
// which the light that passes the knife from the one opening equals that from
// the other.
//
// The model, scalar diffraction of 550 nm light: the mask's openings, sampled
// at 0.5 mm with the fraction of each cell that lies inside them, carry the
// phase of the round trip from the source to the mirror surface and back,
// 2 |P - K| (P on the surface, K = (0, d)), against the sphere about K. The
// field in the knife's plane is the Fourier transform of that pupil (Fraunhofer,
// at distance d), the straight knife-edge through the axis takes away half of
// its plane, and the eye, focused on the mirror, sees the transform back: the
// pupil field with the half-plane filter along the direction across the edge,
// which acts on each row of the pupil alone (an FFT per row, zero padded to
// four times the mirror's radius). The light of each opening is the intensity
// summed over its side of the image. The balance is found by bracketing and
// regula falsi to 1e-6 mm.
ExtReal KnifeEdgeNull(const MirrorShape& mirror, const MaskZone& zone);

// The balance itself at knife position d: light passing from the opening on
// the positive side minus that from the negative side, as a fraction of the
// light of both openings with no knife. Zero at the null.
double KnifeEdgeBalance(const MirrorShape& mirror, const MaskZone& zone, ExtReal d);

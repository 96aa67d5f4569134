// What changed between two tests of one mirror, and the least glass that change
// took off: both from the absolute profiles (each z(r), 0 at its own inner
// radius, towards the centre of curvature), never from each session against its
// own best-fit parabola, which would absorb part of the change into the fit.
// Piston is not observed and focus is not fixed well enough by the tape, so a
// change is known only up to c + b·r²: the difference takes its area-weighted
// least-squares c + b·r² off, the removal takes the c + b·r² of least glass.
#pragma once

#include <vector>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"

// A profile as a curve: radii (mm, increasing) and heights (mm).
struct ProfileCurve {
  std::vector<ExtReal> r;
  std::vector<ExtReal> z;
};

// The record's integrated profile, profileR/profileZ [0..profileLast].
ProfileCurve ProfileOf(const Profile& profile);

// The grid both profiles cover: every 1 mm from the larger inner radius, and
// the smaller outer radius last; each profile linearly interpolated onto it.
// Empty when they do not overlap by at least 2 mm.
struct CommonProfiles {
  std::vector<ExtReal> r;
  std::vector<ExtReal> za;
  std::vector<ExtReal> zb;
};
CommonProfiles OnCommonGrid(const ProfileCurve& a, const ProfileCurve& b);

// The annulus weights of the grid: the trapezoid rule of ∫f·2πr dr, so that
// Σ weight·f is the integral over the grid's annulus (mm²).
std::vector<ExtReal> AnnulusWeights(const std::vector<ExtReal>& r);

// Δ(r) = zb − za less its area-weighted least-squares c + b·r².
struct ProfileChange {
  std::vector<ExtReal> r;
  std::vector<ExtReal> change;  // mm
  ExtReal c = 0.0L;             // the piston taken off, mm
  ExtReal b = 0.0L;             // the focus term taken off, 1/mm
  ExtReal pv = 0.0L;            // mm
  ExtReal rms = 0.0L;           // area-weighted, mm
};
ProfileChange ChangeBetween(const CommonProfiles& profiles);

// The mean of the change over [from, to] (mm) of the grid, area-weighted; the
// value at the nearest grid point when the stretch holds none.
ExtReal MeanChangeOver(const ProfileChange& change, ExtReal from, ExtReal to);

// removal(r) = excess(r) + c + b·r² with removal ≥ 0 on the grid and its
// volume Σ weight·removal least: a linear program in (c, b). Its optimum is
// the support line, from below, of the points (r², excess) at the
// area-weighted mean of r²: an edge of their lower convex hull, so removal
// touches 0 at that edge's two radii (or one).
struct GlassRemoval {
  std::vector<ExtReal> r;
  std::vector<ExtReal> removal;  // mm, ≥ 0
  ExtReal c = 0.0L;
  ExtReal b = 0.0L;
  ExtReal volume = 0.0L;         // mm³
  ExtReal depth = 0.0L;          // the deepest removal, mm
  ExtReal depthRadius = 0.0L;    // where it is, mm
  ExtReal untouchedFrom = 0.0L;  // the radii where removal is 0 (equal when one)
  ExtReal untouchedTo = 0.0L;
};
GlassRemoval LeastGlass(const std::vector<ExtReal>& r, const std::vector<ExtReal>& excess);

// The glass taken off from profile a to profile b: LeastGlass of za − zb.
GlassRemoval GlassRemovedBetween(const CommonProfiles& profiles);

// The height of a conic of vertex radius R and constant K at r, 0 on the axis.
ExtReal ConicHeight(ExtReal vertexRadius, ExtReal conic, ExtReal r);

// The glass still to remove to bring the profile to the conic of vertex radius
// R and constant K, its focus free: LeastGlass of z − conic.
GlassRemoval GlassToTarget(const ProfileCurve& profile, ExtReal vertexRadius, ExtReal conic);

// A conic section fitted to the measured profile by area-weighted least
// squares: its height offset and vertex radius of curvature, and if asked its
// conic constant, found by Gauss-Newton steps from the best-fit parabola.
#pragma once

#include <cstdint>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"

// The conic z = heightOffset + r^2 / (R (1 + sqrt(1 - (1 + K) r^2 / R^2))) in
// the frame of the profile (z from the surface at innerRadius towards the
// centre of curvature), R = vertexRadius and K = conicConstant.
struct ConicProfile {
  ExtReal heightOffset = 0.0L;  // mm
  ExtReal vertexRadius = 0.0L;  // mm, > 0
  ExtReal conicConstant = -1.0L;
};

// Height, slope and second derivative of the conic at one radius.
struct ConicJet {
  ExtReal z = 0.0L;
  ExtReal slope = 0.0L;
  ExtReal curvature = 0.0L;  // z''
};

// True when the conic is defined out to radius r: R > 0 and
// (1 + K) r^2 < R^2 (an ellipse or a sphere ends where its meridian turns).
bool ConicReaches(const ConicProfile& conic, ExtReal r);

// The conic at r, which it must reach. With q = sqrt(1 - (1 + K) r^2 / R^2),
// z' = r / (R q) and z'' = (1 + (1 + K) z'^2) / (R q), from differentiating
// r^2 - 2 R z + (1 + K) z^2 = 0 (the sag measured from the vertex).
ConicJet ConicAt(const ConicProfile& conic, ExtReal r);

enum class ConicFitStatus : std::uint8_t {
  converged,     // the last step moved every parameter less than its tolerance
  notConverged,  // kMaxConicFitSteps steps without meeting the tolerances
  leavesConic,   // the start, or every shortened step, leaves the edge or a zone off the conic
  singular,      // the normal equations lost positive definiteness
};

struct ConicFit {
  ConicProfile conic;
  ConicFitStatus status = ConicFitStatus::notConverged;
  int steps = 0;  // Gauss-Newton steps taken
};

inline constexpr int kMaxConicFitSteps = 40;

// Tolerances of the last step, well below the last digit the program prints
// (vertex radius 0.01 mm, conic constant 0.0001, heights 0.1 nm) and above
// the rounding of the normal equations.
inline constexpr ExtReal kConicRadiusTolerance = 1.0e-7L;    // mm
inline constexpr ExtReal kConicConstantTolerance = 1.0e-9L;  // dimensionless
inline constexpr ExtReal kConicOffsetTolerance = 1.0e-10L;   // mm

// Fits the conic to profileZ[0..M] over the grid profileR[0..M] (M =
// profileLast >= 1), minimising the integral of (z - conic)^2 r dr over
// [innerRadius, outerRadius], the area weighting of the best-fit parabola,
// by PupilQuadrature on the grid. The conic constant stays at
// start.conicConstant unless fitConicConstant is set. Each Gauss-Newton step
// solves the 2 x 2 (or 3 x 3) normal equations with the Cholesky solver; the
// Jacobian is dz/dc0 = 1, dz/dR = -zc / (R q), dz/dK = zc^2 / (2 R q), zc the
// sag from the vertex. A step that would carry the edge off the conic is
// halved, up to 30 times ("the edge" being the farthest of outerRadius and the
// last zone radius). Reads the grid, the profile and the zone radii; the state's
// own workspace is not touched (the solver runs in one of its own).
ConicFit FitConicProfile(const ReductionState& state, ConicProfile start, bool fitConicConstant);

// The same fit to the heights of `profile` (a profile of the same grid, such
// as the reduced one with the method's error taken out).
ConicFit FitConicProfile(const ReductionState& state, const Profile& profile, ConicProfile start,
                         bool fitConicConstant);

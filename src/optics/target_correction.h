// How far the mirror's correction has come towards the target conic, overall
// and zone by zone, and where it stands highest against the target: what to
// polish next.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "optics/conic_profile_fit.h"
#include "optics/expected_readings.h"
#include "optics/target_conic.h"

enum class CorrectionVerdict : std::uint8_t { onTarget, underCorrected, overCorrected };

struct ZoneAgainstTarget {
  ExtReal radius = 0.0L;  // zoneRadius[j], mm
  ExtReal capX = 0.0L;    // the reading as measured, mm
  ExtReal capY = 0.0L;
  ExpectedReading expected;  // the target's readings at the zone
  ExtReal height = 0.0L;     // profile minus target at the zone, mm (> 0: stands high)
  // 100 x the measured over the target's axial travel from the previous
  // zone; none for the first zone, and none where the target's readings do
  // not move (a sphere read with a moving source).
  std::optional<ExtReal> correctionPercent;
};

struct TargetCorrection {
  // The conic with its constant free, fitted as the target is (area-weighted,
  // exact conic): its constant is the mirror's correction.
  ConicFit bestFit;
  bool sphericalTarget = false;      // K0 = 0: no ratio, the departure instead
  ExtReal correctionPercent = 0.0L;  // 100 K / K0 (not for a spherical target)
  // Sag of the fitted conic from innerRadius to outerRadius minus that of the
  // sphere of the same vertex radius, mm: negative where the mirror is deepened
  // towards a paraboloid, positive where it is flattened towards an oblate
  // ellipsoid.
  ExtReal departure = 0.0L;
  // |K - K0| up to which a conic error alone keeps the Strehl ratio at or
  // above 0.8.
  ExtReal conicTolerance = 0.0L;
  CorrectionVerdict verdict = CorrectionVerdict::onTarget;
  std::vector<ZoneAgainstTarget> zones;  // zone j at [j - 1]
  // Indices into zones, highest first: at most kHighestZonesShown, each standing
  // more than a nanometre above the target.
  std::vector<int> highestZones;
};

// "on target", "under-corrected" or "over-corrected".
const char* VerdictName(CorrectionVerdict verdict);

inline constexpr int kHighestZonesShown = 3;

// The correction of a reduced state against an evaluated target (whose fit
// converged):
// - bestFit: FitConicProfile of the profile without the method's error
//   (target.profile) from the target's conic with the constant free;
//   not converged, it leaves the rest empty;
// - correctionPercent = 100 K / K0; for K0 = 0, departure instead;
// - conicTolerance by the Marechal approximation S = exp(-(k sigma)^2): a
//   conic error dK leaves, after refitting height and vertex radius, the
//   residual dK r^4 / (8 R^3) less its area-weighted fit by 1 and r^2, whose
//   RMS is |dK| (a^2 - b^2)^2 / (48 sqrt 5 R^3); S = 0.8 sets sigma;
// - verdict: on target within the tolerance, else under-corrected when K
//   lies short of K0 on the way from the sphere (K0 < 0: K > K0; K0 > 0:
//   K < K0; a spherical target counts a prolate mirror over-corrected);
// - per zone the target's expected readings, the height of the profile
//   above the target (linear between grid points, the end values beyond the
//   grid), the travel ratio; highestZones the zones standing highest.
// Reads the zones, the test set-up and the grid.
TargetCorrection CorrectionAgainstTarget(const ReductionState& state,
                                         const TargetEvaluation& target);

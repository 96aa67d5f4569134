// A reduced state from the exact readings of a known mirror: the reading fits,
// the profile, the best-fit parabola and the conic fit, as a run leaves them
// before its evaluation.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "reduction/conic_fit.h"
#include "reduction/parabola_fit.h"
#include "reduction/reading_fit.h"
#include "reduction/surface_integration.h"
#include "support/exact_mirror.h"

namespace exact_reduction {

// sourceDistance 0 is a moving source, as on the source line of a file.
inline ReductionState ReduceExactReadings(const MirrorShape& mirror, TestKind kind,
                                          ExtReal sourceDistance,
                                          const std::vector<ExtReal>& zones) {
  ReductionState state;
  state.testKind = kind;
  state.sourceDistance = sourceDistance;
  state.sourceMode = sourceDistance == 0.0L ? SourceMode::moving : SourceMode::fixed;
  state.outerRadius = mirror.outerRadius;
  state.innerRadius = mirror.innerRadius;
  const int n = int(zones.size());
  state.zoneCount = std::int16_t(n);
  state.zoneRadius.assign(n);
  state.capX.assign(n);
  state.capY.assign(n);
  for (int j = 1; j <= n; ++j) {
    const ExtReal r = zones[std::size_t(j - 1)];
    const ZoneReading reading = ExactReadings(mirror, kind, sourceDistance, r);
    state.zoneRadius[j] = r;
    state.capX[j] = reading.capX;
    state.capY[j] = reading.capY;
  }
  PrepareReadingFits(state);
  FitTestReadings(state);
  IntegrateSurface(state);
  FitParabola(state);
  FitConic(state);
  return state;
}

// The method's own error: the largest deviation of the reduced profile from
// the mirror's exact height over the grid, mm.
inline ExtReal ProfileError(const ReductionState& state, const MirrorShape& mirror) {
  ExtReal worst = 0.0L;
  for (int i = 0; i <= state.profileLast; ++i) {
    worst =
        std::fmax(worst, std::fabs(state.profileZ[i] - SurfaceHeight(mirror, state.profileR[i])));
  }
  return worst;
}

}  // namespace exact_reduction

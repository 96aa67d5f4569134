// A reduced state from the exact readings of a known mirror: the reading fits,
// the profile, the best-fit parabola and the conic fit, as a run leaves them
// before its evaluation.
#pragma once

#include <cmath>
#include <vector>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "reduction/reduce_measurement.h"
#include "support/exact_mirror.h"

namespace exact_reduction {

// Nine zones across a 200 mm mirror, as the bundled examples read it.
inline const std::vector<ExtReal> kNineZones = {8.0L,  20.0L, 32.0L, 44.0L, 55.0L,
                                                65.0L, 75.0L, 84.0L, 93.0L};

// A 200 mm f/5 conic (R = 2000 mm) of constant k, without a hole.
inline MirrorShape F5Conic(ExtReal k) {
  MirrorShape mirror;
  mirror.outerRadius = 100.0L;
  mirror.vertexRadius = 2000.0L;
  mirror.conicConstant = k;
  return mirror;
}

// sourceDistance 0 is a moving source, as on the source line of a file.
inline ReductionState ReduceExactReadings(const MirrorShape& mirror, TestKind kind,
                                          ExtReal sourceDistance,
                                          const std::vector<ExtReal>& zones) {
  ReductionState state = ExactMeasurement(mirror, kind, sourceDistance, zones);
  ReduceMeasurement(state);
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

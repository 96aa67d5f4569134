// Surface error against the best-fit parabola, pupil samples and the surface
// table.
#include "optics/evaluate_surface.h"

#include <cmath>

#include "model/optical_units.h"
#include "numerics/phase_sincos.h"
#include "optics/parabola_readings.h"
#include "optics/surface_row.h"
#include "reduction/reading_fit.h"

void EvaluateSurface(ReductionState& state, SurfaceRowSink& sink) {
  sink.BeginSurfaceSection();
  const int last = state.profileLast;
  StartSurfaceError(state, state);
  const ExtReal bigR = state.curvatureRadius;
  // The grid rises, so each reading fit steps along its knots: the values of
  // SplineValue without its searches.
  ReadingFitWalk fitInR(state, 1, state.knotsX, state.coefX);
  ReadingFitWalk fitInR2(state, 2, state.knotsX, state.coefX);
  ReadingFitWalk fitInR3(state, 3, state.knotsY, state.coefY);
  // Only the rows carry the fits. The march read the same fits at these same
  // radii (each step ends on a grid point), so any fault they raise stopped
  // the reduction before this pass: leaving them out where no row is kept
  // changes no outcome. The parabola's readings are arithmetic of their own,
  // with faults of their own, and are formed either way.
  const bool rows = sink.WantsRows();

  for (int i = 0; i <= last; ++i) {
    const ExtReal y = state.profileR[i];
    const ExtReal hp = state.parabolaC2 * (y * y) + state.parabolaC0;
    const ExtReal m = 2.0L * state.parabolaC2 * y;

    const ExtReal e = state.profileZ[i] - hp;
    SetSurfaceErrorSample(state, state, i, e);

    ExtReal fitX = 0.0L;
    ExtReal fitY = 0.0L;
    if (rows) {
      switch (state.testKind) {
        case TestKind::foucault:
          fitX = fitInR(y);
          break;
        case TestKind::caustic:
          fitX = fitInR2(y);
          fitY = fitInR3(y);
          break;
        case TestKind::poorMan:
          fitX = fitInR2(y);
          break;
      }
    }

    if (y == 0.0L) continue;

    const ParabolaReading reading = ParabolaReadings(state, state.curvatureRadius, y, hp, m);
    if (!rows) continue;
    SurfaceRow row;
    row.y = y;
    row.x = state.profileZ[i];
    row.fitX = fitX - bigR;
    row.fitY = fitY;
    row.pCapX = reading.pCapX;
    row.pCapY = reading.pCapY;
    row.delX = e * kNanometresPerMm;
    sink.WriteSurfaceRow(row);
  }
  sink.EndSurfaceSection();
}

bool EvaluateSurfaceError(ReductionState& state) {
  const int last = state.profileLast;
  StartSurfaceError(state, state);
  bool phasesFinite = true;
  for (int i = 0; i <= last; ++i) {
    const ExtReal y = state.profileR[i];
    const ExtReal hp = state.parabolaC2 * (y * y) + state.parabolaC0;
    const ExtReal m = 2.0L * state.parabolaC2 * y;
    const ExtReal e = state.profileZ[i] - hp;
    state.surfaceError[i] = e;
    if (!std::isfinite(kPhasePerMm * e)) phasesFinite = false;
    if (e > state.errorMax) state.errorMax = e;
    if (e < state.errorMin) state.errorMin = e;
    if (y == 0.0L) continue;
    ParabolaReadings(state, state.curvatureRadius, y, hp, m);
  }
  return phasesFinite;
}

void StartSurfaceError(const Profile& grid, Evaluation& against) {
  const int last = grid.profileLast;
  against.surfaceError.assign(last + 1, 0.0L);
  against.pupilCos.assign(last + 1, 0.0L);
  against.pupilSin.assign(last + 1, 0.0L);
  against.errorMax = 0.0L;
  against.errorMin = 0.0L;
}

void SetSurfaceErrorSample(const Profile& grid, Evaluation& against, int i, ExtReal e) {
  const ExtReal y = grid.profileR[i];
  against.surfaceError[i] = e;
  const ExtReal phase = kPhasePerMm * e;
  if (against.phasesByQuadrants) {
    const SinCos terms = PhaseSinCos(phase);
    against.pupilCos[i] = terms.cos * y;
    against.pupilSin[i] = terms.sin * y;
  } else {
    against.pupilCos[i] = std::cos(phase) * y;
    against.pupilSin[i] = std::sin(phase) * y;
  }
  if (e > against.errorMax) against.errorMax = e;
  if (e < against.errorMin) against.errorMin = e;
}

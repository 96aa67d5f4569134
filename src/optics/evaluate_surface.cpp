// Surface error against the best-fit parabola, pupil samples and the surface
// table.
#include "optics/evaluate_surface.h"

#include <cmath>

#include "model/optical_units.h"
#include "numerics/phase_sincos.h"
#include "optics/parabola_readings.h"
#include "optics/surface_row.h"
#include "reduction/reading_fit.h"

namespace {

// SetSurfaceErrorSample's work on the arrays of `against`, with the extremes
// kept apart until Finish: a store into the record's arrays could, for all the
// compiler knows, write the record's errorMax and errorMin, which it would
// then load again (80 bits each) at every sample. The same comparisons on the
// same values in the same order, so the same extremes. Kept in registers, the
// comparisons may become quiet ones (a conditional move): they meet only
// finite errors unless a fault has already been raised, since the pass starts
// from a finite profile and parabola (the fits' checks), so no outcome moves.
class ErrorSamples {
 public:
  ErrorSamples(const Profile& grid, Evaluation& against)
      : radius_(grid.profileR),
        error_(against.surfaceError),
        cosines_(against.pupilCos),
        sines_(against.pupilSin),
        byQuadrants_(against.phasesByQuadrants),
        high_(against.errorMax),
        low_(against.errorMin) {}

  void Set(int i, ExtReal e) {
    const ExtReal y = radius_[i];
    error_[i] = e;
    const ExtReal phase = kPhasePerMm * e;
    if (byQuadrants_) {
      const SinCos terms = PhaseSinCos(phase);
      cosines_[i] = terms.cos * y;
      sines_[i] = terms.sin * y;
    } else {
      cosines_[i] = std::cos(phase) * y;
      sines_[i] = std::sin(phase) * y;
    }
    if (e > high_) high_ = e;
    if (e < low_) low_ = e;
  }

  void Finish(Evaluation& against) const {
    against.errorMax = high_;
    against.errorMin = low_;
  }

 private:
  ConstRealView0 radius_;
  RealView0 error_;
  RealView0 cosines_;
  RealView0 sines_;
  bool byQuadrants_;
  ExtReal high_;
  ExtReal low_;
};

// Whether a pass that keeps no row may leave out the parabola's readings. Not
// only must they be a copy of hp (ParabolaReadingsAreCopies); the slope
// m = 2 c2 y that they would be handed must raise no fault of its own: its
// overflow (2 c2 y or 2 c2 past the largest number) is matched by one of
// c2 y^2 in hp, at the same point where y >= 2 and at the last point where
// the grid reaches 2 mm, and an invalid operation (2 c2 infinite, at y = 0)
// comes with that overflow, which a masked computation reports first.
bool ReadingsMayBeLeftOut(const ReductionState& state) {
  return ParabolaReadingsAreCopies(state) && state.profileR[state.profileLast] >= 2.0L;
}

}  // namespace

void EvaluateSurface(ReductionState& state, SurfaceRowSink& sink) {
  sink.BeginSurfaceSection();
  const int last = state.profileLast;
  StartSurfaceError(state, state);
  const ExtReal bigR = state.curvatureRadius;
  const ExtReal c2 = state.parabolaC2;
  const ExtReal c0 = state.parabolaC0;
  // The grid rises, so each reading fit steps along its knots: the values of
  // SplineValue without its searches.
  ReadingFitWalk fitInR(state, 1, state.knotsX, state.coefX);
  ReadingFitWalk fitInR2(state, 2, state.knotsX, state.coefX);
  ReadingFitWalk fitInR3(state, 3, state.knotsY, state.coefY);
  // Only the rows carry the fits. The march read the same fits at these same
  // radii (each step ends on a grid point), so any fault they raise stopped
  // the reduction before this pass: leaving them out where no row is kept
  // changes no outcome. The parabola's readings are arithmetic of their own,
  // with faults of their own, and are formed either way, unless no row takes
  // them and they can raise none (ReadingsMayBeLeftOut).
  const bool rows = sink.WantsRows();
  const bool readings = rows || !ReadingsMayBeLeftOut(state);
  ErrorSamples samples(state, state);

  for (int i = 0; i <= last; ++i) {
    const ExtReal y = state.profileR[i];
    const ExtReal hp = c2 * (y * y) + c0;
    const ExtReal m = 2.0L * c2 * y;

    const ExtReal e = state.profileZ[i] - hp;
    samples.Set(i, e);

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

    if (y == 0.0L || !readings) continue;

    const ParabolaReading reading = ParabolaReadings(state, bigR, y, hp, m);
    if (!rows) continue;
    // Every field named, so that the row is not first cleared (with its
    // padding) and then written.
    const SurfaceRow row{.y = y,
                         .x = state.profileZ[i],
                         .fitX = fitX - bigR,
                         .fitY = fitY,
                         .pCapX = reading.pCapX,
                         .pCapY = reading.pCapY,
                         .delX = e * kNanometresPerMm};
    sink.WriteSurfaceRow(row);
  }
  samples.Finish(state);
  sink.EndSurfaceSection();
}

bool EvaluateSurfaceError(ReductionState& state) {
  const int last = state.profileLast;
  StartSurfaceError(state, state);
  const ExtReal bigR = state.curvatureRadius;
  const ExtReal c2 = state.parabolaC2;
  const ExtReal c0 = state.parabolaC0;
  const bool readings = !ReadingsMayBeLeftOut(state);
  const RealView0 error = state.surfaceError;
  ExtReal high = state.errorMax;
  ExtReal low = state.errorMin;
  bool phasesFinite = true;
  for (int i = 0; i <= last; ++i) {
    const ExtReal y = state.profileR[i];
    const ExtReal hp = c2 * (y * y) + c0;
    const ExtReal m = 2.0L * c2 * y;
    const ExtReal e = state.profileZ[i] - hp;
    error[i] = e;
    if (!std::isfinite(kPhasePerMm * e)) phasesFinite = false;
    if (e > high) high = e;
    if (e < low) low = e;
    if (y == 0.0L || !readings) continue;
    ParabolaReadings(state, bigR, y, hp, m);
  }
  state.errorMax = high;
  state.errorMin = low;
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
  ErrorSamples samples(grid, against);
  samples.Set(i, e);
  samples.Finish(against);
}

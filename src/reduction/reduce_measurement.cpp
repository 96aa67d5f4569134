// The reduction in its fixed order, its preconditions, and the form that
// returns a fault instead of trapping.
#include "reduction/reduce_measurement.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "reduction/conic_fit.h"
#include "reduction/parabola_fit.h"
#include "reduction/reading_fit.h"
#include "reduction/surface_integration.h"
#include "runtime/fatal_message.h"

namespace {

// A spent record would reduce to a wrong profile without any sign of it, so
// this check stays on in every build; it costs one comparison per reduction.
void ExpectUnreduced(const ReductionState& state) {
  // A march clears odeRestart, so the flag is tested along with reduced: the next march must begin
  // afresh at the inner radius.
  if (!state.reduced && state.odeRestart) return;
  std::fputs("zonal: ReduceMeasurement: the record was reduced before\n", stderr);
  std::abort();
}

bool AllFinite(std::initializer_list<ExtReal> values) {
  for (ExtReal v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

std::string_view MeasurementFault(const ReductionState& state) {
  const int n = state.zoneCount;
  const ExtReal a = state.outerRadius;
  const ExtReal b = state.innerRadius;
  if (n < 2) return "Need at least 2 measurements, more is merrier.";
  if (n > kMaxZones) return "Input error:  more zones than the reduction holds.";
  // Tested before the loop below indexes zoneRadius; capY must be long enough even for tests that
  // fit only capX.
  if (state.zoneRadius.size() < n || state.capX.size() < n || state.capY.size() < n) {
    return "Input error:  fewer readings than zones.";
  }
  if (!(a > 0.0L) || !(a <= kMaxOuterRadius)) {
    return "Input error:  mirror diameter not within the reduction's range.";
  }
  if (!(b >= 0.0L) || !(b < a))
    return "Input error:  inner diameter not below the mirror diameter.";
  // Starting from 0 lets one comparison refuse both a first radius of 0 and a repeat: 10, 20, 20
  // stops at i = 3.
  ExtReal previous = 0.0L;
  for (int i = 1; i <= n; ++i) {
    if (!(state.zoneRadius[i] > previous)) {
      return "Input error:  repeated zone radius or wrong order.";
    }
    previous = state.zoneRadius[i];
  }
  // After the loop previous is the largest radius. With a = 100 the end knots stand at 101^p, so a
  // zone at 100.5 passes and one at 101 is refused.
  if (!(previous < a + 1.0L))
    return "Input error:  a zone lies 1 mm or more beyond the mirror edge.";
  return "";
}

void ReduceMeasurement(ReductionState& state) {
  ExpectUnreduced(state);
  // Set before anything can throw, so a refused or failed record also counts as spent.
  state.reduced = true;
  const std::string_view fault = MeasurementFault(state);
  if (!fault.empty()) throw FatalMessage(std::string(fault));
  // Each call feeds the next: the sized fitMatrix and knotCount, then the spline coefficients,
  // then the moments in odeYNext that FitParabola solves from.
  PrepareReadingFits(state);
  FitTestReadings(state);
  IntegrateSurface(state);
  FitParabola(state);
  FitConic(state);
}

ComputationOutcome TryReduceMeasurement(ReductionState& state) {
  ComputationOutcome outcome = RunWithTrapsMasked([&state] { ReduceMeasurement(state); });
  // Testing ok() first keeps the termination and message of an earlier failure.
  if (outcome.ok() && !AllFinite({state.focalLength, state.curvatureRadius, state.rmsDeviation,
                                  state.conicR, state.conicB})) {
    outcome.termination = ComputationTermination::nonFiniteResult;
    outcome.message = "the fits are not finite";
  }
  return outcome;
}

// The reduction's own error on a conic, found by reducing the conic's exact
// readings.
#include "optics/method_error.h"

#include <cassert>

#include "optics/expected_readings.h"
#include "reduction/reduce_measurement.h"

namespace {

// The set-up and the zones of the state, with the conic's readings.
ReductionState ReadingsOfConic(const ReductionState& state, const ConicProfile& conic) {
  ReductionState known = MeasurementOf(state);
  for (int j = 1; j <= state.zoneCount; ++j) {
    const ExpectedReading reading = ExpectedReadings(known, conic, state.zoneRadius[j]);
    known.capX[j] = reading.capX;
    known.capY[j] = reading.capY;
  }
  return known;
}

}  // namespace

RealArray0 ReductionErrorOfConic(const ReductionState& state, const ConicProfile& conic) {
  ConicProfile placed = conic;
  placed.heightOffset = 0.0L;
  placed.heightOffset = -ConicAt(placed, state.innerRadius).z;

  ReductionState known = ReadingsOfConic(state, placed);
  ReduceMeasurement(known);
  assert(known.profileLast == state.profileLast);

  RealArray0 error(state.profileLast + 1, 0.0L);
  for (int i = 0; i <= state.profileLast; ++i) {
    error[i] = known.profileZ[i] - ConicAt(placed, known.profileR[i]).z;
  }
  return error;
}

// The readings of one set against a conic's readings, by least squares over
// the changes from zone to zone.
#include "optics/reading_match.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "optics/expected_readings.h"
#include "runtime/fp_traps.h"

namespace {

ExtReal MeanOf(ConstRealView1 values) {
  ExtReal sum = 0.0L;
  for (int i = 1; i <= values.last(); ++i) sum += values[i];
  return sum / ExtReal(values.size());
}

// The conic's axial readings at every zone, or an empty row when one of them
// is not finite.
RealArray1 ConicReadings(const ReductionState& setup, const ConicProfile& conic,
                         ConstRealView1 zoneRadius) {
  RealArray1 e;
  // A set-up may have no finite reading at some zone; that is an answer
  // here, not a fault of the run.
  MaskedFloatingPointTraps masked;
  for (int z = 1; z <= zoneRadius.last(); ++z) {
    const ExtReal x = ExpectedReadings(setup, conic, zoneRadius[z]).capX;
    if (!std::isfinite(x)) return RealArray1();
    e.push_back(x);
  }
  return e;
}

}  // namespace

ExtReal ReadingMatch::ExpectedSpread() const {
  return zones > 0 ? std::sqrt(ee / ExtReal(zones)) : 0.0L;
}

ExtReal ReadingMatch::Scale() const { return ee > 0.0L ? de / ee : 0.0L; }

ExtReal ReadingMatch::MisfitAt(ExtReal k) const {
  if (!(ee > 0.0L)) return std::numeric_limits<ExtReal>::infinity();
  // The sum of (d - k e)^2 expanded; rounding may take an exact fit a hair
  // below 0.
  const ExtReal rest = std::max(0.0L, dd - 2.0L * k * de + k * k * ee);
  return std::sqrt(rest / ee);
}

ReadingMatch MatchReadings(const ReductionState& setup, const ConicProfile& conic,
                           ConstRealView1 zoneRadius, ConstRealView1 capX,
                           const ConicProfile* base) {
  ReadingMatch match;
  if (zoneRadius.size() < 2 || capX.size() != zoneRadius.size()) return match;
  RealArray1 e = ConicReadings(setup, conic, zoneRadius);
  if (e.size() != zoneRadius.size()) return match;
  RealArray1 x(capX.size(), 0.0L);
  for (int z = 1; z <= capX.last(); ++z) x[z] = capX[z];
  if (base != nullptr) {
    const RealArray1 b = ConicReadings(setup, *base, zoneRadius);
    if (b.size() != zoneRadius.size()) return match;
    for (int z = 1; z <= x.last(); ++z) {
      x[z] = x[z] - b[z];
      e[z] = e[z] - b[z];
    }
  }
  const ExtReal meanE = MeanOf(e);
  const ExtReal meanD = MeanOf(x);
  match.zones = zoneRadius.size();
  for (int z = 1; z <= x.last(); ++z) {
    const ExtReal d = x[z] - meanD;
    const ExtReal ez = e[z] - meanE;
    match.dd += d * d;
    match.de += d * ez;
    match.ee += ez * ez;
  }
  return match;
}

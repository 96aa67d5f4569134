// Knife-edge and caustic readings of a conic mirror by the geometry of its
// normals and of the rays reflected from the source.
#include "optics/expected_readings.h"

#include <cmath>

#include "numerics/vec3.h"

namespace {

// The radius of curvature of the meridian section, v^3 / z'' with
// v = sqrt(1 + z'^2).
ExtReal MeridionalRadius(const ConicJet& jet) {
  const ExtReal v2 = 1.0L + jet.slope * jet.slope;
  return v2 * std::sqrt(v2) / jet.curvature;
}

ExpectedReading MovingSourceReadings(const TestSetup& setup, const ConicProfile& conic, ExtReal y) {
  const ConicJet jet = ConicAt(conic, y);
  ExpectedReading reading;
  if (setup.testKind == TestKind::foucault) {
    const ExtReal bigR = conic.vertexRadius;
    const ExtReal k1 = 1.0L + conic.conicConstant;
    const ExtReal q = std::sqrt(1.0L - k1 * (y * y) / (bigR * bigR));
    reading.capX = jet.z + bigR * q;
    return reading;
  }
  // The unit normal towards the centre of curvature is (-z', 1) / v; moved
  // along it by rho = v^3 / z'', the point is (y - z' v^2 / z'', z + v^2 / z'').
  const ExtReal rho = MeridionalRadius(jet);
  const ExtReal v = std::sqrt(1.0L + jet.slope * jet.slope);
  reading.capX = jet.z + rho / v;
  if (setup.testKind == TestKind::caustic) reading.capY = y - jet.slope * rho / v;
  return reading;
}

ExpectedReading FixedSourceReadings(const TestSetup& setup, const ConicProfile& conic, ExtReal y) {
  const ConicJet jet = ConicAt(conic, y);
  // Coordinates (X, Y, 0): axial, radial, in the meridional plane of the zone.
  Vec3 n;
  n[1] = 1.0L;
  n[2] = -jet.slope;
  n[3] = 0.0L;
  VecNormalize(n, n);

  Vec3 v;
  v[1] = setup.sourceDistance - jet.z;
  v[2] = -y;
  v[3] = 0.0L;
  const ExtReal dist = VecLength(v);
  VecNormalize(v, v);

  const ExtReal c = VecDot(n, v);
  // The law of reflection, d = 2 (n.v) n - v.
  Vec3 d = n;
  VecScale(d, 2.0L * c);
  VecSubtract(d, v);

  ExpectedReading reading;
  if (setup.testKind == TestKind::foucault) {
    reading.capX = jet.z - y * d[1] / d[2];
    return reading;
  }
  // Tangential focusing of a mirror of meridional radius rho met at incidence
  // angle theta by light from a point at distance dist:
  // 1/dist + 1/t = 2 / (rho cos theta).
  const ExtReal rho = MeridionalRadius(jet);
  const ExtReal t = 1.0L / ((2.0L / c) / rho - 1.0L / dist);
  reading.capX = jet.z + t * d[1];
  if (setup.testKind == TestKind::caustic) reading.capY = y + t * d[2];
  return reading;
}

}  // namespace

ExpectedReading ExpectedReadings(const TestSetup& setup, const ConicProfile& conic, ExtReal y) {
  if (setup.sourceMode == SourceMode::moving) return MovingSourceReadings(setup, conic, y);
  return FixedSourceReadings(setup, conic, y);
}

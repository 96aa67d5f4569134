// Knife-edge and caustic readings of the best-fit parabola by the geometry of
// the reflected ray.
#include "optics/parabola_readings.h"

#include <cmath>

#include "numerics/vec3.h"

namespace {

// The normal of the parabola at (hp, y) meets the axis at hp + R, and the
// centre of curvature of the zone lies at X = R + y^2/R + hp, Y = -y^3/R^2.
ParabolaReading MovingSourceReadings(const TestSetup& setup, ExtReal bigR, ExtReal y, ExtReal hp) {
  ParabolaReading reading;
  switch (setup.testKind) {
    case TestKind::foucault:
      reading.pCapX = hp;
      break;
    case TestKind::caustic:
      reading.pCapX = y * y / bigR + hp;
      reading.pCapY = -(y * y * y / (bigR * bigR));
      break;
    case TestKind::poorMan:
      reading.pCapX = y * y / bigR + hp;
      break;
  }
  return reading;
}

ParabolaReading FixedSourceReadings(const TestSetup& setup, ExtReal bigR, ExtReal y, ExtReal hp,
                                    ExtReal m) {
  const ExtReal s = setup.sourceDistance;

  // Coordinates (X, Y, 0): the meridional plane of the zone.
  Vec3 n;
  n[1] = 1.0L;
  n[2] = -m;
  n[3] = 0.0L;
  VecNormalize(n, n);

  Vec3 v;
  v[1] = s - hp;
  v[2] = -y;
  v[3] = 0.0L;
  const ExtReal dist = VecLength(v);
  VecNormalize(v, v);

  const ExtReal c = VecDot(n, v);

  // The law of reflection, r = 2 (n.v) n - v, formed in n itself.
  VecScale(n, 2.0L * c);
  VecSubtract(n, v);
  const Vec3& r = n;

  ParabolaReading reading;
  if (setup.testKind == TestKind::foucault) {
    reading.pCapX = hp - y * r[1] / r[2] - bigR;
    return reading;
  }

  // Tangential focusing of a mirror of meridional radius rho, met at incidence
  // angle theta by light from a point at distance dist:
  // 1/dist + 1/t = 2 / (rho cos theta).
  const ExtReal rho = bigR * (1.0L + m * m) * std::sqrt(1.0L + m * m);
  const ExtReal t = 1.0L / ((2.0L / c) / rho - 1.0L / dist);
  reading.pCapX = t * r[1] + hp - bigR;
  if (setup.testKind == TestKind::caustic) reading.pCapY = t * r[2] + y;
  return reading;
}

}  // namespace

ParabolaReading ParabolaReadings(const TestSetup& setup, ExtReal bigR, ExtReal y, ExtReal hp,
                                 ExtReal m) {
  if (setup.sourceMode == SourceMode::moving) return MovingSourceReadings(setup, bigR, y, hp);
  return FixedSourceReadings(setup, bigR, y, hp, m);
}

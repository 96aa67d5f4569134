// Ray geometry of a known mirror: profile and derivatives in closed form, normals,
// reflection of an on-axis source, the evolute and the envelope of reflected rays.
#include "support/exact_mirror.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <numbers>
#include <stdexcept>

namespace {

// Value, first and second derivative of a function of r.
struct Jet {
  ExtReal f = 0.0L;
  ExtReal f1 = 0.0L;
  ExtReal f2 = 0.0L;
};

// The conic through the vertex, r² − 2Rz + (1 + K)z² = 0. Differentiating it
// gives z' = r / (R − (1 + K)z) and z'' = (1 + (1 + K)z'²) / (R − (1 + K)z), and
// on the conic R − (1 + K)z = R·q with q = √(1 − (1 + K)r²/R²); the sag itself is
// written as r² / (R(1 + q)), which has no cancellation near the axis.
Jet Conic(const MirrorShape& mirror, ExtReal r) {
  const ExtReal bigR = mirror.vertexRadius;
  const ExtReal k1 = 1.0L + mirror.conicConstant;
  const ExtReal q = std::sqrt(1.0L - k1 * (r * r) / (bigR * bigR));
  Jet c;
  c.f = r * r / (bigR * (1.0L + q));
  c.f1 = r / (bigR * q);
  c.f2 = (1.0L + k1 * (c.f1 * c.f1)) / (bigR * q);
  return c;
}

// One Gaussian g(x) = exp(−(x/w)²): g' = −2x/w²·g, g'' = (4x²/w⁴ − 2/w²)·g.
Jet Gaussian(ExtReal x, ExtReal w) {
  const ExtReal u = x / w;
  const ExtReal g = std::exp(-(u * u));
  Jet j;
  j.f = g;
  j.f1 = -2.0L * u / w * g;
  j.f2 = (4.0L * (u * u) - 2.0L) / (w * w) * g;
  return j;
}

Jet Ring(const MirrorShape& mirror, ExtReal r) {
  Jet e;
  if (mirror.ringHeight == 0.0L) return e;
  const Jet outer = Gaussian(r - mirror.ringRadius, mirror.ringWidth);
  const Jet image = Gaussian(r + mirror.ringRadius, mirror.ringWidth);
  e.f = mirror.ringHeight * (outer.f + image.f);
  e.f1 = mirror.ringHeight * (outer.f1 + image.f1);
  e.f2 = mirror.ringHeight * (outer.f2 + image.f2);
  return e;
}

ExtReal Dot(PlanePoint a, PlanePoint b) { return a.r * b.r + a.z * b.z; }

// The z component of the three-dimensional cross product of two plane vectors:
// zero exactly when they are parallel.
ExtReal Cross(PlanePoint a, PlanePoint b) { return a.r * b.z - a.z * b.r; }

PlanePoint Scaled(PlanePoint a, ExtReal s) { return {a.r * s, a.z * s}; }
PlanePoint Minus(PlanePoint a, PlanePoint b) { return {a.r - b.r, a.z - b.z}; }
PlanePoint Plus(PlanePoint a, PlanePoint b) { return {a.r + b.r, a.z + b.z}; }

// The reflected ray of zone r and its rate of change with r, which is all the
// envelope needs.
struct RayFamily {
  PlanePoint point;       // P(r), the surface point
  PlanePoint tangent;     // P'(r) = (1, z')
  PlanePoint direction;   // d(r), unit direction of the reflected ray
  PlanePoint dDirection;  // d'(r)
};

// Incident unit direction a = (P − S)/|P − S| from the source S = (0, R0); unit
// normal n = m/|m| with m = (−z', 1); reflected d = a − 2(a·n)n. The derivatives
// follow from d(w/|w|)/dr = (w' − (w/|w|)·((w/|w|)·w')) / |w| for w = P − S and for
// w = m, with P' = (1, z') and m' = (−z'', 0).
RayFamily Reflection(const MirrorShape& mirror, ExtReal sourceDistance, ExtReal r) {
  const ExtReal z = SurfaceHeight(mirror, r);
  const ExtReal z1 = SurfaceSlope(mirror, r);
  const ExtReal z2 = SurfaceSecondDerivative(mirror, r);
  RayFamily ray;
  ray.point = {r, z};
  ray.tangent = {1.0L, z1};

  const PlanePoint w = {r, z - sourceDistance};
  const ExtReal lenW = std::sqrt(Dot(w, w));
  const PlanePoint a = Scaled(w, 1.0L / lenW);
  const PlanePoint da = Scaled(Minus(ray.tangent, Scaled(a, Dot(a, ray.tangent))), 1.0L / lenW);

  const PlanePoint m = {-z1, 1.0L};
  const ExtReal lenM = std::sqrt(Dot(m, m));
  const PlanePoint n = Scaled(m, 1.0L / lenM);
  const PlanePoint dm = {-z2, 0.0L};
  const PlanePoint dn = Scaled(Minus(dm, Scaled(n, Dot(n, dm))), 1.0L / lenM);

  const ExtReal c = Dot(a, n);
  const ExtReal dc = Dot(da, n) + Dot(a, dn);
  ray.direction = Minus(a, Scaled(n, 2.0L * c));
  ray.dDirection = Minus(da, Scaled(Plus(Scaled(n, dc), Scaled(dn, c)), 2.0L));
  return ray;
}

// Where the ray from the point p along d crosses the axis r = 0.
ExtReal AxisCrossing(PlanePoint p, PlanePoint d) { return p.z - p.r * d.z / d.r; }

std::string_view TestLine(TestKind kind) {
  switch (kind) {
    case TestKind::foucault:
      return "Foucault test";
    case TestKind::caustic:
      return "Caustic test";
    case TestKind::poorMan:
      return "Poor man's caustic test";
  }
  return "";
}

}  // namespace

std::string FixedText(ExtReal value, int decimals) {
  char buffer[96];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, value);
  if (n < 0 || std::size_t(n) >= sizeof buffer) throw std::runtime_error("number too long");
  std::string text(buffer, std::size_t(n));
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string TrimmedText(ExtReal value) {
  std::string text = FixedText(value, 6);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

ExtReal SurfaceHeight(const MirrorShape& mirror, ExtReal r) {
  const ExtReal b = mirror.innerRadius;
  return (Conic(mirror, r).f - Conic(mirror, b).f) + (Ring(mirror, r).f - Ring(mirror, b).f);
}

ExtReal SurfaceSlope(const MirrorShape& mirror, ExtReal r) {
  return Conic(mirror, r).f1 + Ring(mirror, r).f1;
}

ExtReal SurfaceSecondDerivative(const MirrorShape& mirror, ExtReal r) {
  return Conic(mirror, r).f2 + Ring(mirror, r).f2;
}

ExtReal MeridionalRadius(const MirrorShape& mirror, ExtReal r) {
  const ExtReal z1 = SurfaceSlope(mirror, r);
  const ExtReal v2 = 1.0L + z1 * z1;
  return v2 * std::sqrt(v2) / SurfaceSecondDerivative(mirror, r);
}

PlanePoint SurfaceNormal(const MirrorShape& mirror, ExtReal r) {
  const ExtReal z1 = SurfaceSlope(mirror, r);
  const ExtReal v = std::sqrt(1.0L + z1 * z1);
  return {-z1 / v, 1.0L / v};
}

// With v² = 1 + z'², the normal (−z', 1)/v scaled by ρ = v³/z'' is
// (−z'·v²/z'', v²/z''): the evolute point without a square root.
PlanePoint CentreOfCurvature(const MirrorShape& mirror, ExtReal r) {
  const ExtReal z1 = SurfaceSlope(mirror, r);
  const ExtReal z2 = SurfaceSecondDerivative(mirror, r);
  const ExtReal reach = (1.0L + z1 * z1) / z2;
  return {r - z1 * reach, SurfaceHeight(mirror, r) + reach};
}

PlanePoint ReflectedDirection(const MirrorShape& mirror, ExtReal sourceDistance, ExtReal r) {
  return Reflection(mirror, sourceDistance, r).direction;
}

// The envelope point P + t·d touches the family where its velocity along the
// family, P' + t·d', is parallel to d: (P' + t·d') × d = 0.
PlanePoint TangentialFocus(const MirrorShape& mirror, ExtReal sourceDistance, ExtReal r) {
  const RayFamily ray = Reflection(mirror, sourceDistance, r);
  const ExtReal t = -Cross(ray.tangent, ray.direction) / Cross(ray.dDirection, ray.direction);
  return Plus(ray.point, Scaled(ray.direction, t));
}

ZoneReading ExactReadings(const MirrorShape& mirror, TestKind kind, ExtReal sourceDistance,
                          ExtReal r) {
  ZoneReading reading;
  const bool moving = sourceDistance == 0.0L;
  if (kind == TestKind::foucault) {
    if (r == 0.0L) {
      reading.capX =
          moving ? CentreOfCurvature(mirror, r).z : TangentialFocus(mirror, sourceDistance, r).z;
    } else if (moving) {
      reading.capX = SurfaceHeight(mirror, r) + r / SurfaceSlope(mirror, r);
    } else {
      const RayFamily ray = Reflection(mirror, sourceDistance, r);
      reading.capX = AxisCrossing(ray.point, ray.direction);
    }
    return reading;
  }
  const PlanePoint located =
      moving ? CentreOfCurvature(mirror, r) : TangentialFocus(mirror, sourceDistance, r);
  reading.capX = located.z;
  if (kind == TestKind::caustic) reading.capY = located.r;
  return reading;
}

std::string MeasurementFileText(const MirrorShape& mirror, TestKind kind, ExtReal sourceDistance,
                                std::string_view title, std::span<const ExtReal> zoneRadii,
                                int decimals) {
  std::string text;
  const auto line = [&text](std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (const std::string_view field : fields) {
      if (!first) text += ' ';
      text += field;
      first = false;
    }
    text += "\r\n";
  };
  line({title});
  line({TrimmedText(2.0L * mirror.outerRadius), TrimmedText(2.0L * mirror.innerRadius)});
  line({TestLine(kind)});
  line({sourceDistance == 0.0L ? std::string("0") : TrimmedText(sourceDistance)});
  line({kind == TestKind::caustic ? "radius  axial  lateral" : "radius  reading"});
  for (const ExtReal zone : zoneRadii) {
    const std::string radius = TrimmedText(zone);
    const ExtReal r = std::strtold(radius.c_str(), nullptr);
    const ZoneReading reading = ExactReadings(mirror, kind, sourceDistance, r);
    if (kind == TestKind::caustic) {
      line({radius, FixedText(reading.capX, decimals), FixedText(reading.capY, decimals)});
    } else {
      line({radius, FixedText(reading.capX, decimals)});
    }
  }
  return text;
}

ReductionState ExactMeasurement(const MirrorShape& mirror, TestKind kind, ExtReal sourceDistance,
                                std::span<const ExtReal> zoneRadii) {
  ReductionState state;
  state.testKind = kind;
  state.sourceDistance = sourceDistance;
  state.sourceMode = sourceDistance == 0.0L ? SourceMode::moving : SourceMode::fixed;
  state.outerRadius = mirror.outerRadius;
  state.innerRadius = mirror.innerRadius;
  const int n = int(zoneRadii.size());
  state.zoneCount = std::int16_t(n);
  state.zoneRadius.assign(n);
  state.capX.assign(n);
  state.capY.assign(n);
  for (int j = 1; j <= n; ++j) {
    const ExtReal r = zoneRadii[std::size_t(j - 1)];
    const ZoneReading reading = ExactReadings(mirror, kind, sourceDistance, r);
    state.zoneRadius[j] = r;
    state.capX[j] = reading.capX;
    state.capY[j] = reading.capY;
  }
  return state;
}

MirrorShape RingedParaboloidExampleMirror(bool withHole) {
  MirrorShape m;
  m.outerRadius = 100.0L;
  m.innerRadius = withHole ? 25.0L : 0.0L;
  m.vertexRadius = 2000.0L;
  m.conicConstant = -1.0L;
  m.ringHeight = 0.00003L;
  m.ringRadius = 60.0L;
  m.ringWidth = 20.0L;
  return m;
}

MirrorShape HyperboloidExampleMirror() {
  MirrorShape m;
  m.outerRadius = 150.0L;
  m.vertexRadius = 2400.0L;
  m.conicConstant = -1.2L;
  m.ringHeight = 0.00003L;
  m.ringRadius = 90.0L;
  m.ringWidth = 20.0L;
  return m;
}

std::string MapAxialReadings(const std::string& file, const std::function<ExtReal(ExtReal)>& f) {
  std::string out;
  std::size_t start = 0;
  for (int line = 1; start < file.size(); ++line) {
    const std::size_t end = file.find("\r\n", start);
    std::string text = file.substr(start, end - start);
    start = end + 2;
    if (line > 5) {
      const std::size_t a = text.find(' ') + 1;
      const std::size_t b = std::min(text.find(' ', a), text.size());
      char value[64];
      std::snprintf(value, sizeof value, "%.6Lf", f(std::strtold(text.c_str() + a, nullptr)));
      text = text.substr(0, a) + value + text.substr(b);
    }
    out += text + "\r\n";
  }
  return out;
}

std::vector<ExtReal> NineZones(const MirrorShape& mirror) {
  std::vector<ExtReal> zones;
  const ExtReal first =
      mirror.innerRadius > 0.0L ? mirror.innerRadius * 1.2L : mirror.outerRadius * 0.15L;
  const ExtReal last = mirror.outerRadius * 0.94L;
  for (int i = 0; i < 9; ++i) zones.push_back(first + (last - first) * ExtReal(i) / 8.0L);
  return zones;
}

ExtReal AstigmaticKnifeReading(const MirrorShape& mirror, ExtReal astigmatism, ExtReal axisDegrees,
                               ExtReal diameterDegrees, ExtReal r) {
  const ExtReal degree = std::numbers::pi_v<ExtReal> / 180.0L;
  const ExtReal t0 = 2.0L * axisDegrees * degree;
  const ExtReal ex = std::cos(diameterDegrees * degree);
  const ExtReal ey = std::sin(diameterDegrees * degree);
  const ExtReal x = r * ex;
  const ExtReal y = r * ey;
  const ExtReal radial = SurfaceSlope(mirror, r);
  const ExtReal zx =
      radial * x / r + astigmatism * (2.0L * x * std::cos(t0) + 2.0L * y * std::sin(t0));
  const ExtReal zy =
      radial * y / r + astigmatism * (-2.0L * y * std::cos(t0) + 2.0L * x * std::sin(t0));
  const ExtReal z = SurfaceHeight(mirror, r) +
                    astigmatism * ((x * x - y * y) * std::cos(t0) + 2.0L * x * y * std::sin(t0));
  return z + r / (zx * ex + zy * ey);
}

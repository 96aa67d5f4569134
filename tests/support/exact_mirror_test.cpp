// Checks of the exact mirror readings against closed forms of the sphere and the
// paraboloid, against finite differences of the profile, and of the tangential
// focus against the Coddington equation and against neighbouring rays.
#include "support/exact_mirror.h"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr ExtReal kEps = std::numeric_limits<ExtReal>::epsilon();

// Lengths up to some 2000 mm, exact to a few units in the last place of 2000
// (found: at most 2); 32 units leave room for the cancellations of the formulas.
constexpr ExtReal kLengthTolerance = 32.0L * kEps * 2000.0L;
// Directions are unit vectors: the sine of the angle between two of them.
constexpr ExtReal kAngleTolerance = 64.0L * kEps;

struct MirrorCase {
  const char* name;
  MirrorShape mirror;
};

MirrorShape Conic(ExtReal vertexRadius, ExtReal conicConstant, ExtReal innerRadius = 0.0L) {
  MirrorShape m;
  m.outerRadius = 100.0L;
  m.innerRadius = innerRadius;
  m.vertexRadius = vertexRadius;
  m.conicConstant = conicConstant;
  return m;
}

MirrorShape WithRing(MirrorShape m, ExtReal height, ExtReal radius, ExtReal width) {
  m.ringHeight = height;
  m.ringRadius = radius;
  m.ringWidth = width;
  return m;
}

const std::vector<MirrorCase>& Mirrors() {
  static const std::vector<MirrorCase> mirrors = {
      {"sphere", Conic(1000.0L, 0.0L)},
      {"sphere with hole", Conic(1000.0L, 0.0L, 20.0L)},
      {"paraboloid", Conic(2000.0L, -1.0L)},
      {"paraboloid with hole", Conic(2000.0L, -1.0L, 25.0L)},
      {"prolate ellipsoid", Conic(1500.0L, -0.5L)},
      {"oblate ellipsoid", Conic(800.0L, 0.8L, 10.0L)},
      {"hyperboloid", Conic(1200.0L, -2.5L)},
      {"paraboloid with 30 nm ring", WithRing(Conic(2000.0L, -1.0L), 0.00003L, 60.0L, 12.0L)},
      {"sphere with hole and -50 nm ring",
       WithRing(Conic(1000.0L, 0.0L, 25.0L), -0.00005L, 40.0L, 8.0L)},
  };
  return mirrors;
}

constexpr std::array<ExtReal, 6> kZones = {0.5L, 12.0L, 33.3L, 58.0L, 77.7L, 99.0L};

// The conic's sag from the other root of its equation r² − 2Rz + (1 + K)z² = 0, a
// form that shares no code with the one under test.
ExtReal ReferenceSag(ExtReal bigR, ExtReal k, ExtReal r) {
  if (k == -1.0L) return r * r / (2.0L * bigR);
  return (bigR - std::sqrt(bigR * bigR - (1.0L + k) * r * r)) / (1.0L + k);
}

ExtReal Cross(PlanePoint a, PlanePoint b) { return a.r * b.z - a.z * b.r; }

PlanePoint Unit(PlanePoint a) {
  const ExtReal len = std::hypot(a.r, a.z);
  return {a.r / len, a.z / len};
}

// Where the line through p1 along d1 meets the line through p2 along d2.
PlanePoint Intersection(PlanePoint p1, PlanePoint d1, PlanePoint p2, PlanePoint d2) {
  const PlanePoint gap = {p2.r - p1.r, p2.z - p1.z};
  const ExtReal t = Cross(gap, d2) / Cross(d1, d2);
  return {p1.r + t * d1.r, p1.z + t * d1.z};
}

PlanePoint SurfacePoint(const MirrorShape& m, ExtReal r) { return {r, SurfaceHeight(m, r)}; }

// |actual − expected| <= tolerance, compared and shown in full extended precision.
testing::AssertionResult Near(ExtReal actual, ExtReal expected, ExtReal tolerance) {
  const ExtReal miss = std::fabs(actual - expected);
  if (miss <= tolerance) return testing::AssertionSuccess();
  std::ostringstream text;
  text.precision(21);
  text << actual << " differs from " << expected << " by " << miss << " > " << tolerance;
  return testing::AssertionFailure() << text.str();
}

TEST(ExactMirror, HeightIsZeroAtTheInnerRadiusAndTheConicSatisfiesItsEquation) {
  for (const MirrorCase& c : Mirrors()) {
    SCOPED_TRACE(c.name);
    const MirrorShape& m = c.mirror;
    EXPECT_EQ(SurfaceHeight(m, m.innerRadius), 0.0L);
    // Without a hole the frame is the vertex frame, where the conic's equation holds.
    if (m.ringHeight != 0.0L || m.innerRadius != 0.0L) continue;
    for (const ExtReal r : kZones) {
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      const ExtReal zv = SurfaceHeight(m, r);
      const ExtReal residual =
          r * r - 2.0L * m.vertexRadius * zv + (1.0L + m.conicConstant) * zv * zv;
      EXPECT_LE(std::fabs(residual), 64.0L * kEps * (r * r + 2.0L * m.vertexRadius * zv));
    }
  }
}

TEST(ExactMirror, SlopeAndSecondDerivativeMatchDifferencesOfTheProfile) {
  // Central differences with a 1 µm step: truncation error h²/6 times the next
  // derivative, rounding error eps·z/h; the worst found is 1.4e-11 of z'' at the
  // flank of the narrower ring. A ring derivative with a wrong sign or factor would
  // be off by 1e-4 of the slope and 1e-3 of z''.
  constexpr ExtReal h = 1e-3L;
  constexpr ExtReal kRelativeTolerance = 1e-9L;
  for (const MirrorCase& c : Mirrors()) {
    SCOPED_TRACE(c.name);
    const MirrorShape& m = c.mirror;
    for (const ExtReal r : kZones) {
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      const ExtReal slope = (SurfaceHeight(m, r + h) - SurfaceHeight(m, r - h)) / (2.0L * h);
      EXPECT_TRUE(Near(slope / SurfaceSlope(m, r), 1.0L, kRelativeTolerance));
      const ExtReal second = (SurfaceSlope(m, r + h) - SurfaceSlope(m, r - h)) / (2.0L * h);
      const ExtReal z2 = SurfaceSecondDerivative(m, r);
      EXPECT_TRUE(Near(second / z2, 1.0L, kRelativeTolerance));
    }
  }
}

TEST(ExactMirror, RingChangesTheHeightByItsAmplitudeAtItsRadius) {
  const MirrorShape plain = Conic(2000.0L, -1.0L);
  const MirrorShape ringed = WithRing(plain, 0.00003L, 60.0L, 12.0L);
  // The mirror image at −60 adds exp(−(120/12)²) = 4e-44 of the height there, and
  // the vertex, where the frame is set, rises by 2·exp(−25) = 2.8e-11 of it
  // (8e-16 mm): both within the length tolerance.
  EXPECT_TRUE(
      Near(SurfaceHeight(ringed, 60.0L) - SurfaceHeight(plain, 60.0L), 0.00003L, kLengthTolerance));
  EXPECT_TRUE(Near(SurfaceHeight(ringed, 0.0L), 0.0L, kLengthTolerance));
  EXPECT_EQ(SurfaceSlope(ringed, 0.0L), 0.0L);
}

TEST(ExactMirror, MovingSourceFoucaultReadingIsWhereTheConicsNormalMeetsTheAxis) {
  // On r² − 2Rz + (1 + K)z² = 0 the normal at height z meets the axis at R − K·z
  // (vertex frame), so R + r²/(2R) on a paraboloid and R on a sphere.
  for (const MirrorCase& c : Mirrors()) {
    const MirrorShape& m = c.mirror;
    if (m.ringHeight != 0.0L) continue;
    SCOPED_TRACE(c.name);
    const ExtReal shift = ReferenceSag(m.vertexRadius, m.conicConstant, m.innerRadius);
    for (const ExtReal r : kZones) {
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      const ExtReal zv = ReferenceSag(m.vertexRadius, m.conicConstant, r);
      const ZoneReading reading = ExactReadings(m, TestKind::foucault, 0.0L, r);
      EXPECT_TRUE(
          Near(reading.capX, m.vertexRadius - m.conicConstant * zv - shift, kLengthTolerance));
      EXPECT_EQ(reading.capY, 0.0L);
    }
  }
}

TEST(ExactMirror, MovingSourceReadingsOfASphereAllLieAtItsCentre) {
  for (const MirrorShape& m : {Conic(1000.0L, 0.0L), Conic(1000.0L, 0.0L, 30.0L)}) {
    SCOPED_TRACE(testing::Message() << "b = " << double(m.innerRadius));
    const ExtReal centre = m.vertexRadius - ReferenceSag(m.vertexRadius, 0.0L, m.innerRadius);
    for (const ExtReal r : kZones) {
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      for (const TestKind kind : {TestKind::foucault, TestKind::caustic, TestKind::poorMan}) {
        const ZoneReading reading = ExactReadings(m, kind, 0.0L, r);
        EXPECT_TRUE(Near(reading.capX, centre, kLengthTolerance));
        EXPECT_TRUE(Near(reading.capY, 0.0L, kLengthTolerance));
      }
    }
  }
}

TEST(ExactMirror, MovingSourceCausticOfAParaboloidIsItsEvolute) {
  // z = r²/(2R) − b²/(2R): the centre of curvature of zone r lies at
  // X = R + 3r²/(2R) − b²/(2R), Y = −r³/R², beyond the axis.
  for (const ExtReal b : {0.0L, 25.0L}) {
    const MirrorShape m = Conic(2000.0L, -1.0L, b);
    const ExtReal bigR = m.vertexRadius;
    SCOPED_TRACE(testing::Message() << "b = " << double(b));
    for (const ExtReal r : kZones) {
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      const ExtReal x = bigR + 3.0L * r * r / (2.0L * bigR) - b * b / (2.0L * bigR);
      const ExtReal y = -(r * r * r) / (bigR * bigR);
      const ZoneReading caustic = ExactReadings(m, TestKind::caustic, 0.0L, r);
      EXPECT_TRUE(Near(caustic.capX, x, kLengthTolerance));
      EXPECT_TRUE(Near(caustic.capY, y, kLengthTolerance));
      const ZoneReading poorMan = ExactReadings(m, TestKind::poorMan, 0.0L, r);
      EXPECT_EQ(poorMan.capX, caustic.capX);
      EXPECT_EQ(poorMan.capY, 0.0L);
    }
  }
}

TEST(ExactMirror, CentreOfCurvatureLiesOnTheNormalAtTheMeridionalRadius) {
  for (const MirrorCase& c : Mirrors()) {
    SCOPED_TRACE(c.name);
    const MirrorShape& m = c.mirror;
    for (const ExtReal r : kZones) {
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      const PlanePoint p = SurfacePoint(m, r);
      const PlanePoint k = CentreOfCurvature(m, r);
      const PlanePoint arm = {k.r - p.r, k.z - p.z};
      const PlanePoint n = SurfaceNormal(m, r);
      EXPECT_TRUE(Near(std::hypot(arm.r, arm.z), MeridionalRadius(m, r), kLengthTolerance));
      EXPECT_TRUE(Near(Cross(Unit(arm), n), 0.0L, kAngleTolerance));
      EXPECT_GT(arm.r * n.r + arm.z * n.z, 0.0L);
    }
  }
}

TEST(ExactMirror, FixedSourceAtTheCentreOfASphereReturnsEveryReadingToTheCentre) {
  for (const MirrorShape& m : {Conic(1000.0L, 0.0L), Conic(1000.0L, 0.0L, 30.0L)}) {
    SCOPED_TRACE(testing::Message() << "b = " << double(m.innerRadius));
    const ExtReal centre = m.vertexRadius - ReferenceSag(m.vertexRadius, 0.0L, m.innerRadius);
    for (const ExtReal r : kZones) {
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      for (const TestKind kind : {TestKind::foucault, TestKind::caustic, TestKind::poorMan}) {
        const ZoneReading reading = ExactReadings(m, kind, centre, r);
        EXPECT_TRUE(Near(reading.capX, centre, kLengthTolerance));
        EXPECT_TRUE(Near(reading.capY, 0.0L, kLengthTolerance));
      }
    }
  }
}

TEST(ExactMirror, DistantSourceOnAParaboloidFocusesAtTheFocus) {
  // A source at 1e14 mm is not quite at infinity: the image moves from the focus
  // by about R²/(4·R0) = 1e-8 mm.
  constexpr ExtReal kFarSource = 1e14L;
  for (const ExtReal b : {0.0L, 25.0L}) {
    const MirrorShape m = Conic(2000.0L, -1.0L, b);
    const ExtReal bigR = m.vertexRadius;
    const ExtReal tolerance = 2.0L * bigR * bigR / (4.0L * kFarSource);
    const ExtReal focus = bigR / 2.0L - b * b / (2.0L * bigR);
    SCOPED_TRACE(testing::Message() << "b = " << double(b));
    for (const ExtReal r : kZones) {
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      for (const TestKind kind : {TestKind::foucault, TestKind::caustic, TestKind::poorMan}) {
        const ZoneReading reading = ExactReadings(m, kind, kFarSource, r);
        EXPECT_TRUE(Near(reading.capX, focus, tolerance));
        EXPECT_TRUE(Near(reading.capY, 0.0L, tolerance));
      }
    }
  }
}

TEST(ExactMirror, FixedSourceAtTheNormalCrossingGivesTheMovingSourceReading) {
  // A source where the zone's normal meets the axis sends the zone's light back
  // on itself.
  for (const MirrorCase& c : Mirrors()) {
    SCOPED_TRACE(c.name);
    const MirrorShape& m = c.mirror;
    for (const ExtReal r : kZones) {
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      const ExtReal crossing = ExactReadings(m, TestKind::foucault, 0.0L, r).capX;
      const ZoneReading fixed = ExactReadings(m, TestKind::foucault, crossing, r);
      EXPECT_TRUE(Near(fixed.capX, crossing, kLengthTolerance));
      const PlanePoint back = ReflectedDirection(m, crossing, r);
      const PlanePoint toSource = Unit({-r, crossing - SurfaceHeight(m, r)});
      EXPECT_TRUE(Near(Cross(back, toSource), 0.0L, kAngleTolerance));
    }
  }
}

TEST(ExactMirror, FoucaultReadingsOnTheAxisAreTheirParaxialLimits) {
  // At the vertex the normal meets the axis at the centre of curvature R and a
  // source at distance s is imaged at s' with 1/s + 1/s' = 2/R.
  for (const MirrorShape& m : {Conic(1000.0L, 0.0L), Conic(2000.0L, -1.0L),
                               WithRing(Conic(2000.0L, -1.0L), 0.00003L, 60.0L, 12.0L)}) {
    SCOPED_TRACE(testing::Message() << "R = " << double(m.vertexRadius));
    const ExtReal vertex = SurfaceHeight(m, 0.0L);
    const ExtReal bigR = 1.0L / SurfaceSecondDerivative(m, 0.0L);
    EXPECT_TRUE(Near(ExactReadings(m, TestKind::foucault, 0.0L, 0.0L).capX, vertex + bigR,
                     kLengthTolerance));
    for (const ExtReal s : {0.8L * bigR, bigR, 1.3L * bigR}) {
      const ExtReal image = 1.0L / (2.0L / bigR - 1.0L / s);
      EXPECT_TRUE(Near(ExactReadings(m, TestKind::foucault, vertex + s, 0.0L).capX, vertex + image,
                       kLengthTolerance));
    }
  }
}

// Sources in front of, at and behind the centre of curvature of each mirror.
const std::array<ExtReal, 3> kSourceFactors = {0.8L, 1.0L, 1.3L};

TEST(ExactMirror, FixedSourceReadingLiesOnTheRayThatTheNormalBisects) {
  for (const MirrorCase& c : Mirrors()) {
    SCOPED_TRACE(c.name);
    const MirrorShape& m = c.mirror;
    for (const ExtReal factor : kSourceFactors) {
      const ExtReal source = factor * m.vertexRadius;
      for (const ExtReal r : kZones) {
        SCOPED_TRACE(testing::Message() << "source " << double(source) << ", r = " << double(r));
        const PlanePoint p = SurfacePoint(m, r);
        const PlanePoint toSource = Unit({-p.r, source - p.z});
        const PlanePoint n = SurfaceNormal(m, r);
        for (const TestKind kind : {TestKind::foucault, TestKind::caustic}) {
          const ZoneReading reading = ExactReadings(m, kind, source, r);
          const PlanePoint toReading = Unit({reading.capY - p.r, reading.capX - p.z});
          const PlanePoint bisector = {toSource.r + toReading.r, toSource.z + toReading.z};
          EXPECT_TRUE(Near(Cross(Unit(bisector), n), 0.0L, kAngleTolerance));
        }
      }
    }
  }
}

TEST(ExactMirror, TangentialFocusSatisfiesTheCoddingtonEquation) {
  // 1/s + 1/s' = 2/(ρ cos θ) for the meridional radius ρ, the source distance s,
  // the focus distance s' along the reflected ray and the incidence angle θ.
  for (const MirrorCase& c : Mirrors()) {
    SCOPED_TRACE(c.name);
    const MirrorShape& m = c.mirror;
    for (const ExtReal factor : kSourceFactors) {
      const ExtReal source = factor * m.vertexRadius;
      for (const ExtReal r : kZones) {
        SCOPED_TRACE(testing::Message() << "source " << double(source) << ", r = " << double(r));
        const PlanePoint p = SurfacePoint(m, r);
        const PlanePoint f = TangentialFocus(m, source, r);
        const PlanePoint d = ReflectedDirection(m, source, r);
        const ExtReal s = std::hypot(p.r, source - p.z);
        const ExtReal sPrime = (f.r - p.r) * d.r + (f.z - p.z) * d.z;
        const PlanePoint n = SurfaceNormal(m, r);
        const ExtReal cosTheta = (-p.r * n.r + (source - p.z) * n.z) / s;
        const ExtReal lhs = 1.0L / s + 1.0L / sPrime;
        const ExtReal rhs = 2.0L / (MeridionalRadius(m, r) * cosTheta);
        EXPECT_TRUE(Near(lhs, rhs, 64.0L * kEps * rhs));
        EXPECT_TRUE(Near(Cross(Unit({f.r - p.r, f.z - p.z}), d), 0.0L, kAngleTolerance));
      }
    }
  }
}

TEST(ExactMirror, NeighbouringRaysMeetAtTheLocatedCausticPoint) {
  // The caustic is the envelope of the returning rays: the rays of the zones
  // r ± h cross within O(h²) of the point of zone r, normals for a moving source,
  // reflected rays for a fixed one. Only heights and slopes enter here.
  constexpr ExtReal h = 1e-3L;
  constexpr ExtReal kEnvelopeTolerance = 1e-6L;  // mm; the worst found is 5e-8 mm
  ExtReal worst = 0.0L;
  for (const MirrorCase& c : Mirrors()) {
    SCOPED_TRACE(c.name);
    const MirrorShape& m = c.mirror;
    for (const ExtReal factor : {0.0L, 0.8L, 1.0L, 1.3L}) {
      const ExtReal source = factor * m.vertexRadius;
      for (const ExtReal r : kZones) {
        if (r <= h) continue;
        SCOPED_TRACE(testing::Message() << "source " << double(source) << ", r = " << double(r));
        const auto ray = [&](ExtReal zone) {
          return source == 0.0L ? SurfaceNormal(m, zone) : ReflectedDirection(m, source, zone);
        };
        const PlanePoint meet =
            Intersection(SurfacePoint(m, r - h), ray(r - h), SurfacePoint(m, r + h), ray(r + h));
        const ZoneReading reading = ExactReadings(m, TestKind::caustic, source, r);
        const ExtReal miss = std::hypot(meet.r - reading.capY, meet.z - reading.capX);
        worst = std::max(worst, miss);
        EXPECT_TRUE(Near(miss, 0.0L, kEnvelopeTolerance));
      }
    }
  }
  RecordProperty("worstMissMm", std::to_string(double(worst)));
}

TEST(ExactMirror, ReadingsRaiseNoFloatingPointFaultEvenOnTheAxis) {
  // The program runs with traps on invalid operations, division by zero and
  // overflow, and its tests may call these functions under them.
  constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  for (const MirrorCase& c : Mirrors()) {
    SCOPED_TRACE(c.name);
    for (const ExtReal source : {0.0L, c.mirror.vertexRadius, 1e14L}) {
      for (const TestKind kind : {TestKind::foucault, TestKind::caustic, TestKind::poorMan}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        for (const ExtReal r : {0.0L, 1e-6L, 50.0L, 99.0L}) {
          const ZoneReading reading = ExactReadings(c.mirror, kind, source, r);
          EXPECT_TRUE(std::isfinite(reading.capX) && std::isfinite(reading.capY));
        }
        EXPECT_EQ(std::fetestexcept(kFaults), 0)
            << "source " << double(source) << ", kind " << int(kind);
      }
    }
  }
}

// The lines of a file, each checked to end in CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "line without CR LF at byte " << start;
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos);
    start = end + 2;
  }
  return lines;
}

std::vector<ExtReal> Numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<ExtReal> values;
  std::string token;
  while (in >> token) values.push_back(std::strtold(token.c_str(), nullptr));
  return values;
}

TEST(ExactMirror, MeasurementFileOfASphereIsExactToTheByte) {
  const ExtReal zones[] = {10.0L, 25.5L};
  EXPECT_EQ(MeasurementFileText(Conic(1000.0L, 0.0L), TestKind::foucault, 0.0L, "sphere", zones),
            "sphere\r\n200 0\r\nFoucault test\r\n0\r\nradius  reading\r\n"
            "10 1000.000000\r\n25.5 1000.000000\r\n");
  // Lateral readings of the sphere are rounding noise about 0, written without a sign.
  EXPECT_EQ(MeasurementFileText(Conic(1000.0L, 0.0L, 12.5L), TestKind::caustic, 0.0L,
                                "sphere with hole", zones, 3),
            "sphere with hole\r\n200 25\r\nCaustic test\r\n0\r\nradius  axial  lateral\r\n"
            "10 999.922 0.000\r\n25.5 999.922 0.000\r\n");
}

TEST(ExactMirror, MeasurementFileHoldsTheReadingsAtTheRadiiAsWritten) {
  const MirrorShape m = WithRing(Conic(2000.0L, -1.0L, 25.0L), 0.00003L, 60.0L, 12.0L);
  const ExtReal zones[] = {30.0L, 100.0L / 3.0L, 61.25L, 97.0L};
  constexpr ExtReal kHalfLastDecimal = 0.5e-6L;
  struct Row {
    TestKind kind;
    ExtReal source;
    const char* testLine;
    const char* sourceLine;
  };
  const Row rows[] = {
      {TestKind::foucault, 0.0L, "Foucault test", "0"},
      {TestKind::caustic, 2000.0L, "Caustic test", "2000"},
      {TestKind::poorMan, 1999.8125L, "Poor man's caustic test", "1999.8125"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.testLine);
    const std::vector<std::string> lines =
        Lines(MeasurementFileText(m, row.kind, row.source, "title", zones));
    ASSERT_EQ(lines.size(), 5u + std::size(zones));
    EXPECT_EQ(lines[0], "title");
    EXPECT_EQ(lines[1], "200 50");
    EXPECT_EQ(lines[2], row.testLine);
    EXPECT_EQ(lines[3], row.sourceLine);
    const std::size_t fields = row.kind == TestKind::caustic ? 3 : 2;
    ExtReal previous = 0.0L;
    for (std::size_t i = 0; i < std::size(zones); ++i) {
      const std::string& line = lines[5 + i];
      SCOPED_TRACE(line);
      EXPECT_EQ(line.find('\t'), std::string::npos);
      EXPECT_NE(line.back(), ' ');
      const std::vector<ExtReal> v = Numbers(line);
      ASSERT_EQ(v.size(), fields);
      EXPECT_GT(v[0], previous);
      previous = v[0];
      EXPECT_LE(std::fabs(v[0] - zones[i]), kHalfLastDecimal);
      const ZoneReading exact = ExactReadings(m, row.kind, row.source, v[0]);
      EXPECT_LE(std::fabs(v[1] - exact.capX), kHalfLastDecimal);
      if (fields == 3) {
        EXPECT_LE(std::fabs(v[2] - exact.capY), kHalfLastDecimal);
      }
    }
  }
}

}  // namespace

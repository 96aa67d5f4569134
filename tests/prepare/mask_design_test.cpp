// The design of a Couder mask against hand figures, closed forms and the exact
// ray geometry of the target conic.
#include "prepare/mask_design.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "input/sheet_error.h"
#include "input/zone_radius.h"
#include "support/exact_mirror.h"

namespace {

// Expected readings are differences of two lengths of some metres formed in
// extended precision; 1e-9 mm leaves room for their rounding and none for a
// wrong formula.
constexpr ExtReal kGeometryTolerance = 1e-9L;  // mm

MaskSheet Mirror(ExtReal diameter, ExtReal hole, ExtReal roc, SourceMode source) {
  MaskSheet s;
  s.mirror.outerRadius = diameter * 0.5L;
  s.mirror.innerRadius = hole * 0.5L;
  s.mirror.roc = roc;
  s.mirror.sourceMode = source;
  s.mirror.sourceDistance = source == SourceMode::fixed ? roc : 0.0L;
  s.sourceFixedAtRoc = source == SourceMode::fixed;
  return s;
}

MaskSheet EightInchFSix(SourceMode source) {
  MaskSheet s = Mirror(203.2L, 0.0L, 2438.4L, source);
  s.zones = 5;
  return s;
}

// The figures of the 8 inch f/6 with five equal-area zones: Carlin's radii
// and the readings to expect to the 0.1 micrometre the tester writes, for a
// moving source h^2 / 2R and for a fixed one about twice that.
TEST(MaskDesignTest, EightInchFSixFiveZonesGiveTheKnownRadiiAndReadings) {
  const std::vector<ExtReal> radii = {27.42L, 55.25L, 71.66L, 84.90L, 96.31L};
  const std::vector<ExtReal> moving = {0.0L, 0.4717L, 0.8988L, 1.3237L, 1.7478L};
  const std::vector<ExtReal> fixed = {0.0L, 0.9437L, 1.7984L, 2.6491L, 3.4986L};
  const MaskDesign m = DesignMask(EightInchFSix(SourceMode::moving), "m.toml");
  const MaskDesign f = DesignMask(EightInchFSix(SourceMode::fixed), "m.toml");
  ASSERT_EQ(m.openings.size(), 5u);
  ASSERT_EQ(f.openings.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_LE(std::fabs(m.openings[i].radius - radii[i]), 0.005L) << "zone " << i + 1;
    EXPECT_LE(std::fabs(m.openings[i].reading - moving[i]), 0.00005L) << "zone " << i + 1;
    EXPECT_LE(std::fabs(f.openings[i].reading - fixed[i]), 0.00005L) << "zone " << i + 1;
  }
}

struct GeometryCase {
  const char* name;
  ExtReal hole;  // mm
  SourceMode source;
  ExtReal conic;
};

class MaskReadingsGeometryTest : public testing::TestWithParam<GeometryCase> {};

// Every expected reading is the difference of the exact ray-geometry readings
// of the target conic at the zone's radius and at zone 1's, with the source
// and the frame of the sheet (z = 0 at the hole's rim).
TEST_P(MaskReadingsGeometryTest, ReadingsAreThoseOfTheExactRayGeometry) {
  const GeometryCase& c = GetParam();
  MaskSheet sheet = Mirror(254.0L, c.hole, 2540.0L, c.source);
  sheet.mirror.targetConic = c.conic;
  sheet.zones = 7;
  const MaskDesign d = DesignMask(sheet, "m.toml");
  MirrorShape mirror;
  mirror.outerRadius = 127.0L;
  mirror.innerRadius = c.hole * 0.5L;
  mirror.vertexRadius = 2540.0L;
  mirror.conicConstant = c.conic;
  const ExtReal source = c.source == SourceMode::fixed ? 2540.0L : 0.0L;
  const ExtReal first =
      ExactReadings(mirror, TestKind::foucault, source, d.openings.front().radius).capX;
  for (const MaskOpening& o : d.openings) {
    const ExtReal exact = ExactReadings(mirror, TestKind::foucault, source, o.radius).capX - first;
    EXPECT_LE(std::fabs(o.reading - exact), kGeometryTolerance)
        << c.name << ", zone " << o.number << ": " << double(o.reading - exact);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SourcesHolesAndConics, MaskReadingsGeometryTest,
    testing::Values(GeometryCase{"moving paraboloid", 0.0L, SourceMode::moving, -1.0L},
                    GeometryCase{"fixed paraboloid", 0.0L, SourceMode::fixed, -1.0L},
                    GeometryCase{"moving paraboloid, 60 mm hole", 60.0L, SourceMode::moving, -1.0L},
                    GeometryCase{"fixed paraboloid, 60 mm hole", 60.0L, SourceMode::fixed, -1.0L},
                    GeometryCase{"moving hyperboloid", 0.0L, SourceMode::moving, -1.2L},
                    GeometryCase{"fixed hyperboloid, 60 mm hole", 60.0L, SourceMode::fixed, -1.2L},
                    GeometryCase{"fixed sphere", 0.0L, SourceMode::fixed, 0.0L}),
    [](const testing::TestParamInfo<GeometryCase>& row) {
      std::string name;
      for (const char* p = row.param.name; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

// The closed forms of a paraboloid without a hole: the normal of the zone h
// meets the axis at R + h^2 / 2R, and the ray from a source at R crosses it at
// R + h^2 / R + h^4 / (2 R^3).
TEST(MaskDesignTest, ParaboloidReadingsFollowTheirClosedForms) {
  for (SourceMode source : {SourceMode::moving, SourceMode::fixed}) {
    const MaskDesign d = DesignMask(EightInchFSix(source), "m.toml");
    const ExtReal bigR = 2438.4L;
    auto closed = [&](ExtReal h) {
      if (source == SourceMode::moving) return h * h / (2.0L * bigR);
      return h * h / bigR + h * h * h * h / (2.0L * bigR * bigR * bigR);
    };
    const ExtReal first = closed(d.openings.front().radius);
    for (const MaskOpening& o : d.openings) {
      EXPECT_LE(std::fabs(o.reading - (closed(o.radius) - first)), kGeometryTolerance)
          << (source == SourceMode::moving ? "moving" : "fixed") << ", zone " << o.number;
    }
  }
}

// With a 60 mm hole the edges start at its radius, 30 mm (not its diameter),
// and cut the glass into rings of equal area, r_k^2 = r0^2 + k (a^2 - r0^2)/N,
// to the 0.0001 mm the sheet writes; each opening's radius is Carlin's of its
// edges as written.
TEST(MaskDesignTest, HoleEdgesStartAtItsRadiusAndShareTheArea) {
  MaskSheet sheet = Mirror(254.0L, 60.0L, 2540.0L, SourceMode::moving);
  const MaskDesign d = DesignMask(sheet, "m.toml");
  ASSERT_EQ(d.designedZones, 5);
  ASSERT_EQ(d.edges.size(), 6u);
  EXPECT_EQ(d.edges.front(), 30.0L);
  EXPECT_EQ(d.edges.back(), 127.0L);
  const ExtReal share = (127.0L * 127.0L - 30.0L * 30.0L) / 5.0L;
  for (std::size_t k = 0; k < d.edges.size(); ++k) {
    EXPECT_LE(std::fabs(d.edges[k] - std::sqrt(900.0L + ExtReal(k) * share)), 0.00005L) << k;
  }
  for (const MaskOpening& o : d.openings) {
    EXPECT_EQ(o.radius, CarlinZoneRadius(o.r1, o.r2)) << o.number;
    EXPECT_GT(o.r1, 29.9L);
  }
}

// The count from the spread of an opening's rays against its blur at
// q = 0.5: 5 zones on a 10 inch f/5 and 8 on a 16 inch f/4.5, as mirror makers
// cut them; odd counts put the circle that halves the area (70.7 % of the
// radius) inside the middle zone.
TEST(MaskDesignTest, DefaultCountsAreThoseInPractice) {
  EXPECT_EQ(DefaultZoneCount(127.0L, 0.0L, 2540.0L, false, true), 5);
  EXPECT_EQ(DefaultZoneCount(203.2L, 0.0L, 3657.6L, false, true), 8);
  EXPECT_EQ(DefaultZoneCount(203.2L, 0.0L, 3657.6L, true, true), 7);
  EXPECT_EQ(DefaultZoneCount(127.0L, 0.0L, 2540.0L, true, true), 5);
  // A small slow mirror still gets two zones, three when its centre stays covered.
  EXPECT_EQ(DefaultZoneCount(38.0L, 0.0L, 3000.0L, false, true), 2);
  EXPECT_EQ(DefaultZoneCount(38.0L, 0.0L, 3000.0L, false, false), 3);
  // At the count the formula gives, the zones meet q exactly.
  const ExtReal n = ZoneCountForSpread(127.0L, 30.0L, 2540.0L, 0.5L);
  const ExtReal c = (127.0L * 127.0L - 900.0L) / (2.0L * n);
  EXPECT_NEAR(double(2.0L * c * c / (kWavelengthMm * 2540.0L * 2540.0L * 2540.0L)), 0.5, 1e-15);
  for (int odd : {3, 5, 7, 9}) {
    const std::vector<ExtReal> e = EqualAreaEdges(0.0L, 100.0L, odd);
    const std::size_t middle = std::size_t(odd / 2);
    EXPECT_NEAR(double(RmsZoneRadius(e[middle], e[middle + 1])), 100.0 / std::sqrt(2.0), 1e-12)
        << odd;
  }
}

// Leaving the central zone covered: the sheet's edges begin at the first
// designed edge, its zones are the others, and readings count from the first
// of them. The micrometer numbers run from the zero the way the scale goes.
TEST(MaskDesignTest, CoveredCentreAndMicrometerNumbers) {
  MaskSheet sheet = EightInchFSix(SourceMode::moving);
  sheet.centralZone = false;
  sheet.micrometerZero = 12.0L;
  sheet.mirror.decreasing = true;
  const MaskDesign d = DesignMask(sheet, "m.toml");
  ASSERT_EQ(d.openings.size(), 4u);
  EXPECT_EQ(d.edges.front(), 45.4369L);
  EXPECT_EQ(d.coveredCentre, 45.4369L);
  EXPECT_EQ(d.openings.front().reading, 0.0L);
  for (const MaskOpening& o : d.openings) EXPECT_EQ(o.micrometer, 12.0L - o.reading) << o.number;
  sheet.zones = 2;
  EXPECT_THROW(DesignMask(sheet, "m.toml"), SheetError);
}

// Inches: edges to 0.000001 in, readings in inches, the last edge never past
// the mirror's even when rounding would put it there.
TEST(MaskDesignTest, InchSheetsKeepTheirEdgesInsideTheMirror) {
  MaskSheet sheet = Mirror(8.333333L * 25.4L, 0.0L, 2438.4L, SourceMode::moving);
  sheet.inches = true;
  sheet.zones = 5;
  const MaskDesign d = DesignMask(sheet, "m.toml");
  EXPECT_LE(d.edges.back(), sheet.mirror.outerRadius);
  EXPECT_GE(d.edges.back(), sheet.mirror.outerRadius - 0.000001L * 25.4L);
  EXPECT_EQ(d.edgeDecimals, 6);
}

// A chord half height that reaches an opening's inner edge would join its two
// openings; an oblate ellipsoid that ends inside the mirror has no readings.
TEST(MaskDesignTest, DesignsTheMirrorCannotTakeAreRefused) {
  MaskSheet chord = EightInchFSix(SourceMode::moving);
  chord.style = OpeningStyle::chord;
  chord.chordHalfHeight = 50.0L;
  EXPECT_THROW(DesignMask(chord, "m.toml"), SheetError);
  chord.chordHalfHeight = 20.0L;
  EXPECT_NO_THROW(DesignMask(chord, "m.toml"));
  // The default chords pass inside a small hole's rim.
  MaskSheet smallHole = Mirror(203.2L, 20.0L, 2438.4L, SourceMode::moving);
  smallHole.style = OpeningStyle::chord;
  EXPECT_EQ(DesignMask(smallHole, "m.toml").chordHalfHeight, 8.0L);
  // Zones narrower than the sheet's last decimal cannot be written.
  MaskSheet tiny = Mirror(0.01L, 0.0L, 2438.4L, SourceMode::moving);
  tiny.zones = 100;
  EXPECT_THROW(DesignMask(tiny, "m.toml"), SheetError);
  MaskSheet oblate = EightInchFSix(SourceMode::moving);
  oblate.mirror.targetConic = 600.0L;
  EXPECT_THROW(DesignMask(oblate, "m.toml"), SheetError);
}

}  // namespace

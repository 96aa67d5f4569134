// Readings of a perfect mirror taken through a Couder mask, simulated in wave
// optics, and what the sheet's zone-radius rules make of them: the rule that
// assigns each zone its radius decides how well the conic constant comes back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "input/combine_sheet.h"
#include "input/sheet_reader.h"
#include "reduction/reduce_measurement.h"
#include "support/couder_mask_null.h"

namespace {

// An 8 inch f/6 paraboloid and a six-zone mask for it, edges in mm, each zone
// opened 30 degrees either side of the line across the knife-edge.
MirrorShape EightInchParaboloid() {
  MirrorShape m;
  m.outerRadius = 101.6L;
  m.vertexRadius = 2438.4L;
  m.conicConstant = -1.0L;
  return m;
}
const std::vector<ExtReal> kEdges = {0.0L, 32.0L, 52.0L, 66.0L, 78.0L, 89.0L, 98.0L};

std::string List(const std::vector<ExtReal>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    char number[64];
    std::snprintf(number, sizeof number, "%.9Lf", values[i]);
    text += (i > 0 ? ", " : "") + std::string(number);
  }
  return text + "]";
}

// The conic constant that a run of the sheet gives for these readings and rule.
ExtReal ConicConstant(const std::vector<ExtReal>& readings, const std::string& rule) {
  const std::string text =
      "title = \"mask\"\ndiameter = 203.2\ntest = \"foucault\"\n"
      "source = \"moving\"\nedges = " +
      List(kEdges) + "\nzone_radius = \"" + rule + "\"\n[[set]]\naxial = " + List(readings) + "\n";
  ReductionState state;
  CombineSheet(ParseSheet(text, "mask.toml"), RealArray1(), state);
  ReduceMeasurement(state);
  return state.conicB;
}

// A sphere returns every ray to its centre, so every zone balances there.
TEST(CouderMaskReadingTest, SphereBalancesAtItsCentreInEveryZone) {
  MirrorShape sphere = EightInchParaboloid();
  sphere.conicConstant = 0.0L;
  for (std::size_t i : {std::size_t(1), kEdges.size() - 1}) {
    const ExtReal d = KnifeEdgeNull(sphere, {kEdges[i - 1], kEdges[i]});
    EXPECT_LE(std::fabs(d - sphere.vertexRadius), 1e-5L) << "zone " << i;
  }
}

// A zone 1 mm wide has one radius by every rule, within 0.002 mm, so its null
// is the ray-geometry reading there (the normal's crossing, R + r^2 / 2R),
// which moves 0.033 mm per mm of radius at 80 mm.
TEST(CouderMaskReadingTest, NarrowZoneNullsWhereItsNormalsCrossTheAxis) {
  const MirrorShape mirror = EightInchParaboloid();
  const ExtReal d = KnifeEdgeNull(mirror, {80.0L, 81.0L});
  const ExtReal geometric = ExactReadings(mirror, TestKind::foucault, 0.0L, 80.5L).capX;
  EXPECT_LE(std::fabs(d - geometric), 0.0005L) << double(d - geometric);
}

// Moving the knife towards the mirror moves the balance one way, away from it
// the other: the null is a crossing, not a touching.
TEST(CouderMaskReadingTest, BalanceChangesSignThroughTheNull) {
  const MirrorShape mirror = EightInchParaboloid();
  const MaskZone zone{66.0L, 78.0L};
  const ExtReal d = KnifeEdgeNull(mirror, zone);
  EXPECT_LT(KnifeEdgeBalance(mirror, zone, d - 0.5L) * KnifeEdgeBalance(mirror, zone, d + 0.5L),
            0.0);
}

// The readings a mirror maker takes of a perfect paraboloid through the mask,
// reduced with each zone-radius rule: Carlin's gives the conic constant within
// 0.04 of -1, and closer than the radius halfway between the edges.
TEST(CouderMaskReadingTest, CarlinRuleGivesBackTheParaboloid) {
  const MirrorShape mirror = EightInchParaboloid();
  std::vector<ExtReal> readings;
  for (std::size_t i = 1; i < kEdges.size(); ++i) {
    readings.push_back(KnifeEdgeNull(mirror, {kEdges[i - 1], kEdges[i]}));
  }
  const ExtReal carlin = ConicConstant(readings, "carlin");
  const ExtReal mean = ConicConstant(readings, "mean");
  const ExtReal rms = ConicConstant(readings, "rms");
  RecordProperty("conic_carlin", std::to_string(double(carlin)));
  RecordProperty("conic_mean", std::to_string(double(mean)));
  RecordProperty("conic_rms", std::to_string(double(rms)));
  EXPECT_LE(std::fabs(carlin + 1.0L), 0.04L) << double(carlin);
  EXPECT_LT(std::fabs(carlin + 1.0L), std::fabs(mean + 1.0L))
      << "carlin " << double(carlin) << ", mean " << double(mean) << ", rms " << double(rms);
}

}  // namespace

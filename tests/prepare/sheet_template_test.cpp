// The sheet to fill in, read back by the sheet reader: its zones are the
// mask's, and filled with the readings it says to expect it reduces to the
// target's conic as closely as exact readings at those zones do.
#include "prepare/sheet_template.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/sheet_input.h"
#include "input/combine_sheet.h"
#include "input/sheet_error.h"
#include "input/sheet_reader.h"
#include "reduction/reduce_measurement.h"
#include "support/exact_mirror.h"

namespace {

std::string Fixed(ExtReal x, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, x);
  return text;
}

// The template with its empty set filled as the tester fills it: the
// micrometer numbers when the sheet names a zero, else the readings from
// zone 1, both as the comments print them.
std::string Filled(const MaskDesign& design) {
  std::string text = SheetTemplate(design);
  std::string list = "axial = [";
  for (const MaskOpening& o : design.openings) {
    const ExtReal value =
        design.sheet.micrometerZero ? o.micrometer : o.reading / design.sheet.unit();
    list += (o.number > 1 ? ", " : "") + Fixed(value, design.readingDecimals);
  }
  list += "]";
  const std::size_t at = text.find("axial = []");
  EXPECT_NE(at, std::string::npos);
  return text.replace(at, 10, list);
}

ExtReal ReducedConic(const MeasurementSheet& sheet) {
  ReductionState state;
  CombineSheet(sheet, ParaboloidAxialReadings(sheet), state);
  ReduceMeasurement(state);
  return state.conicB;
}

// The conic constant that exact readings of the target at the same zones
// reduce to: the method's own error at these zones.
ExtReal ExactConic(const MaskDesign& design, const std::vector<ExtReal>& radii) {
  MirrorShape mirror;
  mirror.outerRadius = design.sheet.mirror.outerRadius;
  mirror.innerRadius = design.sheet.mirror.innerRadius;
  mirror.vertexRadius = design.sheet.mirror.roc;
  mirror.conicConstant = design.sheet.mirror.targetConic.value_or(-1.0L);
  ReductionState state =
      ExactMeasurement(mirror, TestKind::foucault, design.sheet.mirror.sourceDistance, radii);
  ReduceMeasurement(state);
  return state.conicB;
}

struct RoundTripCase {
  const char* name;
  bool inches;
  ExtReal diameter;  // in the sheet's units
  ExtReal hole;
  ExtReal roc;
  SourceMode source;
  ExtReal conic;
  bool micrometer;  // a zero and a decreasing scale
  ZoneRadiusRule rule;
  ExtReal sourceAt = 0.0L;  // a fixed source at this distance (sheet's units); 0: at roc
};

class SheetRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(SheetRoundTripTest, FilledTemplateReducesToTheTargetsConic) {
  const RoundTripCase& c = GetParam();
  MaskSheet mask;
  mask.inches = c.inches;
  mask.mirror.title = c.name;
  mask.titleGiven = true;
  mask.mirror.outerRadius = c.diameter * mask.unit() * 0.5L;
  mask.mirror.innerRadius = c.hole * mask.unit() * 0.5L;
  mask.mirror.roc = c.roc * mask.unit();
  mask.mirror.sourceMode = c.source;
  mask.mirror.sourceDistance = c.source == SourceMode::fixed ? mask.mirror.roc : 0.0L;
  mask.sourceFixedAtRoc = c.source == SourceMode::fixed;
  if (c.sourceAt > 0.0L) {
    mask.mirror.sourceDistance = c.sourceAt * mask.unit();
    mask.sourceFixedAtRoc = false;
  }
  mask.mirror.targetConic = c.conic;
  mask.rule = c.rule;
  if (c.micrometer) {
    mask.micrometerZero = 12.5L;
    mask.mirror.decreasing = true;
  }
  const MaskDesign design = DesignMask(mask, "m.toml");
  const MeasurementSheet sheet = ParseSheet(Filled(design), "sheet.toml");

  // What was designed is what is read: the same radii to the bit.
  ASSERT_EQ(sheet.zoneCount(), int(design.openings.size()));
  std::vector<ExtReal> radii;
  for (const MaskOpening& o : design.openings) {
    EXPECT_EQ(sheet.zoneRadius[o.number], o.radius) << c.name << ", zone " << o.number;
    radii.push_back(o.radius);
  }
  EXPECT_EQ(sheet.outerRadius, design.sheet.mirror.outerRadius) << c.name;
  EXPECT_EQ(sheet.innerRadius, design.sheet.mirror.innerRadius) << c.name;
  EXPECT_EQ(sheet.roc, design.sheet.mirror.roc) << c.name;
  EXPECT_EQ(sheet.sourceDistance, design.sheet.mirror.sourceDistance) << c.name;
  ASSERT_TRUE(sheet.targetConic.has_value());
  EXPECT_EQ(*sheet.targetConic, c.conic);

  // The readings are written to 0.1 micrometre (1e-5 in), which moves the
  // conic constant by a few 1e-4 against that of exact readings.
  const ExtReal reduced = ReducedConic(sheet);
  const ExtReal exact = ExactConic(design, radii);
  RecordProperty(std::string(c.name) + " method error", std::to_string(double(exact - c.conic)));
  EXPECT_LE(std::fabs(reduced - exact), 0.002L)
      << c.name << ": reduced " << double(reduced) << ", exact readings " << double(exact)
      << ", target " << double(c.conic);
  EXPECT_LE(std::fabs(reduced - c.conic), 0.05L) << c.name << ": " << double(reduced);
}

INSTANTIATE_TEST_SUITE_P(
    Mirrors, SheetRoundTripTest,
    testing::Values(RoundTripCase{"8 inch f/6 moving", false, 203.2L, 0.0L, 2438.4L,
                                  SourceMode::moving, -1.0L, false, ZoneRadiusRule::carlin},
                    RoundTripCase{"8 inch f/6 fixed, inches, micrometer", true, 8.0L, 0.0L, 96.0L,
                                  SourceMode::fixed, -1.0L, true, ZoneRadiusRule::carlin},
                    RoundTripCase{"10 inch f/5 60 mm hole", false, 254.0L, 60.0L, 2540.0L,
                                  SourceMode::moving, -1.0L, false, ZoneRadiusRule::rms},
                    RoundTripCase{"12 inch f/4 hyperboloid fixed", false, 304.8L, 70.0L, 2438.4L,
                                  SourceMode::fixed, -1.2L, false, ZoneRadiusRule::mean},
                    RoundTripCase{"6 inch f/8 fixed at a distance, inches", true, 6.0L, 1.25L,
                                  96.1L, SourceMode::fixed, -1.0L, false, ZoneRadiusRule::carlin,
                                  96.35L}),
    [](const testing::TestParamInfo<RoundTripCase>& row) {
      std::string name;
      for (const char* p = row.param.name; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

// The template as written, before the tester fills it, is a sheet that waits
// for its readings: the reader names the empty set.
TEST(SheetTemplateTest, UnfilledTemplateAsksForItsReadings) {
  MaskSheet mask;
  mask.mirror.title = "t \"quoted\" \\ title";
  mask.titleGiven = true;
  mask.mirror.outerRadius = 101.6L;
  mask.mirror.roc = 2438.4L;
  mask.zones = 5;
  const MaskDesign design = DesignMask(mask, "m.toml");
  const std::string text = SheetTemplate(design);
  EXPECT_NE(text.find("readings = \"relative\""), std::string::npos);
  EXPECT_NE(text.find("edges = [0.0000, 45.4369, 64.2575, 78.6990, 90.8738, 101.6000]"),
            std::string::npos)
      << text;
  try {
    ParseSheet(text, "sheet.toml");
    ADD_FAILURE() << "an empty set was read";
  } catch (const SheetError& e) {
    EXPECT_NE(e.line().find("set[1].axial: 0 readings for 5 zones"), std::string::npos) << e.line();
  }
  MaskDesign filled = design;
  EXPECT_EQ(ParseSheet(Filled(filled), "sheet.toml").title, mask.mirror.title);
}

}  // namespace

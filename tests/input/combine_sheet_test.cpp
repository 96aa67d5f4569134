// Combining the reading sets of a sheet: each set's zero removed, the mean over
// the sets, the row placed by the paraboloid's readings; decreasing scales,
// absolute readings and lateral readings; all checked against hand sums whose
// values are exact in binary.
#include "input/combine_sheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

RealArray1 Array(const std::vector<ExtReal>& values) {
  RealArray1 a;
  for (ExtReal v : values) a.push_back(v);
  return a;
}

std::vector<ExtReal> Values(const RealArray1& a) {
  std::vector<ExtReal> v;
  for (int i = 1; i <= a.last(); ++i) v.push_back(a[i]);
  return v;
}

MeasurementSheet TwoSetSheet(bool relative, bool decreasing) {
  MeasurementSheet sheet;
  sheet.title = "t";
  sheet.testKind = TestKind::foucault;
  sheet.outerRadius = 100.0L;
  sheet.innerRadius = 10.0L;
  sheet.relative = relative;
  sheet.decreasing = decreasing;
  sheet.roc = 2000.0L;
  sheet.zoneRadius = Array({30.0L, 60.0L, 90.0L});
  sheet.sets.push_back({"a", Array({0.5L, 0.25L, 0.0L}), {}, 0, {}, {}});
  sheet.sets.push_back({"b", Array({1.5L, 1.5L, 0.0L}), {}, 0, {}, {}});
  return sheet;
}

const RealArray1 kExpected = Array({2000.0L, 2002.0L, 2004.0L});  // mean 2002

// Decreasing scale: the sets become -0.5 -0.25 0 (mean -0.25) and -1.5 -1.5 0
// (mean -1), so without their zeros -0.25 0 0.25 and -0.5 -0.5 1; their mean
// over the sets, -0.375 -0.25 0.625, has mean 0 and is placed at the
// paraboloid's mean 2002.
TEST(CombineSheetTest, RelativeDecreasingReadingsByHand) {
  ReductionState state;
  const ReadingSets sets = CombineSheet(TwoSetSheet(true, true), kExpected, state);
  EXPECT_EQ(Values(state.capX), (std::vector<ExtReal>{2001.625L, 2001.75L, 2002.625L}));
  ASSERT_EQ(sets.sets.size(), 2);
  EXPECT_TRUE(sets.relative);
  EXPECT_EQ(sets.sets[1].label, "a");
  EXPECT_EQ(Values(sets.sets[1].capX), (std::vector<ExtReal>{2001.75L, 2002.0L, 2002.25L}));
  EXPECT_EQ(Values(sets.sets[2].capX), (std::vector<ExtReal>{2001.5L, 2001.5L, 2003.0L}));
  EXPECT_EQ(Values(state.capY), (std::vector<ExtReal>{0.0L, 0.0L, 0.0L}));
}

// Increasing scale: 0.25 0 -0.25 and 0.5 0.5 -1, mean 0.375 0.25 -0.625.
TEST(CombineSheetTest, RelativeIncreasingReadingsByHand) {
  ReductionState state;
  const ReadingSets sets = CombineSheet(TwoSetSheet(true, false), kExpected, state);
  EXPECT_EQ(Values(state.capX), (std::vector<ExtReal>{2002.375L, 2002.25L, 2001.375L}));
  EXPECT_EQ(Values(sets.sets[2].capX), (std::vector<ExtReal>{2002.5L, 2002.5L, 2001.0L}));
}

// Set b leaves out zone 2: each set's zero is its mean over zones 1 and 3,
// which both read, 0.25 and 0.75; so a reads 0.25 0 -0.25, b 0.75 _ -0.75;
// zone 2 is a's alone, and the row 0.5 0 -0.5 is placed at 2002. The set b
// alone takes the row's 0 at zone 2.
TEST(CombineSheetTest, AZoneLeftOutOfASetIsCombinedFromTheOthers) {
  MeasurementSheet sheet = TwoSetSheet(true, false);
  sheet.sets[2].axial[2] = 0.0L;
  sheet.sets[2].missedZones = {2};
  ReductionState state;
  const ReadingSets sets = CombineSheet(sheet, kExpected, state);
  EXPECT_EQ(Values(state.capX), (std::vector<ExtReal>{2002.5L, 2002.0L, 2001.5L}));
  EXPECT_EQ(Values(sets.sets[1].capX), (std::vector<ExtReal>{2002.25L, 2002.0L, 2001.75L}));
  EXPECT_EQ(Values(sets.sets[2].capX), (std::vector<ExtReal>{2002.75L, 2002.0L, 2001.25L}));
}

// Only the differences between zones count: a shift of one set's zero, or of
// the expected readings' shape at the same mean, changes nothing.
TEST(CombineSheetTest, RelativeReadingsForgetEachSetsZero) {
  MeasurementSheet shifted = TwoSetSheet(true, false);
  for (int z = 1; z <= 3; ++z) shifted.sets[2].axial[z] += 64.0L;
  ReductionState a;
  ReductionState b;
  CombineSheet(TwoSetSheet(true, false), kExpected, a);
  CombineSheet(shifted, Array({2002.0L, 2002.0L, 2002.0L}), b);
  EXPECT_EQ(Values(a.capX), Values(b.capX));
}

// Absolute readings: the mean over the sets, nothing removed; each set alone
// as written.
TEST(CombineSheetTest, AbsoluteReadingsAreTheMeanOverTheSets) {
  ReductionState state;
  const ReadingSets sets = CombineSheet(TwoSetSheet(false, false), RealArray1(), state);
  EXPECT_EQ(Values(state.capX), (std::vector<ExtReal>{1.0L, 0.875L, 0.0L}));
  EXPECT_FALSE(sets.relative);
  EXPECT_EQ(Values(sets.sets[1].capX), (std::vector<ExtReal>{0.5L, 0.25L, 0.0L}));
}

TEST(CombineSheetTest, FillsTheInputGroupAsTheClassicReaderWould) {
  MeasurementSheet sheet = TwoSetSheet(false, false);
  sheet.title = "16 inch, two diameters";
  sheet.testKind = TestKind::caustic;
  sheet.sourceMode = SourceMode::fixed;
  sheet.sourceDistance = 2000.5L;
  sheet.repeatability = 0.0125L;
  sheet.sets[1].lateral = Array({-0.5L, -1.0L, -2.0L});
  sheet.sets[2].lateral = Array({-0.25L, -1.0L, -1.0L});
  ReductionState state;
  const ReadingSets sets = CombineSheet(sheet, RealArray1(), state);
  EXPECT_EQ(state.title, sheet.title);
  EXPECT_EQ(state.summaryLines[1], sheet.title);
  EXPECT_EQ(state.summaryLines[2], "Fixed-source caustic");
  EXPECT_EQ(state.testKind, TestKind::caustic);
  EXPECT_EQ(state.sourceMode, SourceMode::fixed);
  EXPECT_EQ(state.sourceDistance, 2000.5L);
  EXPECT_EQ(state.outerRadius, 100.0L);
  EXPECT_EQ(state.innerRadius, 10.0L);
  EXPECT_EQ(state.zoneCount, 3);
  EXPECT_EQ(Values(state.zoneRadius), (std::vector<ExtReal>{30.0L, 60.0L, 90.0L}));
  EXPECT_EQ(Values(state.capY), (std::vector<ExtReal>{-0.375L, -1.0L, -1.5L}));
  EXPECT_EQ(Values(sets.sets[2].capY), (std::vector<ExtReal>{-0.25L, -1.0L, -1.0L}));
  EXPECT_EQ(sets.repeatability, 0.0125L);

  MeasurementSheet moving = TwoSetSheet(false, false);
  CombineSheet(moving, RealArray1(), state);
  EXPECT_EQ(state.summaryLines[2], "Moving-source Foucault");
}

}  // namespace

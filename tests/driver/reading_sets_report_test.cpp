// The tables a sheet's sets give the scatter estimate: the axial readings
// keep the sheet's zero, the lateral readings are distances from the axis.
#include "driver/reading_sets_report.h"

#include <gtest/gtest.h>

namespace {

ReadingSets TwoRelativeSets() {
  ReadingSets sets;
  sets.relative = true;
  sets.sets.assign(2);
  for (int s = 1; s <= 2; ++s) {
    sets.sets[s].capX.assign(3);
    sets.sets[s].capY.assign(3);
    for (int z = 1; z <= 3; ++z) {
      sets.sets[s].capX[z] = ExtReal(10 * z + s);
      sets.sets[s].capY[z] = ExtReal(-z - 0.5L * s);
    }
  }
  return sets;
}

TEST(ReadingSetTables, AxialReadingsKeepTheZeroOfTheSheet) {
  const ReadingTable table = AxialTable(TwoRelativeSets());
  EXPECT_EQ(table.zero, ReadingZero::relative);
  EXPECT_EQ(table.zoneCount, 3);
  EXPECT_EQ(table.setCount, 2);
  EXPECT_EQ(table.At(3, 2), 32.0L);
  EXPECT_EQ(table.At(1, 1), 11.0L);
}

TEST(ReadingSetTables, LateralReadingsAreAbsoluteInARelativeSheet) {
  const ReadingTable table = LateralTable(TwoRelativeSets());
  EXPECT_EQ(table.zero, ReadingZero::absolute);
  EXPECT_EQ(table.At(2, 2), -3.0L);
}

}  // namespace

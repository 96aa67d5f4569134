// The keys of diameters read from one zero: each set's angle and the sheet's
// shared_zero, carried to the reading sets, and their faults in one line.
#include <gtest/gtest.h>

#include <string>

#include "input/combine_sheet.h"
#include "input/sheet_error.h"
#include "input/sheet_reader.h"

namespace {

std::string Sheet(const std::string& top, const std::string& first, const std::string& second) {
  return "title = \"t\"\n"  // 1
         "diameter = 200\n"
         "test = \"foucault\"\n"
         "source = \"moving\"\n"
         "radii = [40, 70]\n" +  // 5
         top +
         "[[set]]\n" + first +
         "axial = [1, 2]\n"
         "[[set]]\n" +
         second + "axial = [1.5, 2.5]\n";
}

TEST(DiameterKeysTest, AnglesAndTheSharedZeroReachTheReadingSets) {
  const MeasurementSheet sheet =
      ParseSheet(Sheet("shared_zero = true\n", "angle = 0\n", "angle = 112.5\n"), "m.toml");
  EXPECT_TRUE(sheet.sharedZero);
  // The next line dereferences the optional, so a missing angle has to end the test here.
  ASSERT_TRUE(sheet.sets[2].angle);
  EXPECT_EQ(*sheet.sets[2].angle, 112.5L);
  ReductionState state;
  const ReadingSets sets = CombineSheet(sheet, {}, state);
  EXPECT_TRUE(sets.sharedZero);
  EXPECT_EQ(*sets.sets[2].angleDegrees, 112.5L);
  // Absolute readings are on the one zero as they stand.
  EXPECT_EQ(sets.sets[2].capX[1] + sets.sets[2].zeroOffset, 1.5L);
  // With no keys at all, sharedZeroGiven tells a sheet that leaves shared_zero out from one that
  // sets it to false.
  const MeasurementSheet none = ParseSheet(Sheet("", "", ""), "m.toml");
  EXPECT_FALSE(none.sharedZeroGiven);
  EXPECT_FALSE(none.sets[1].angle);
}

TEST(DiameterKeysTest, RelativeReadingsKeepTheZeroTheyShare) {
  // Each set's mean is taken out to combine them; zeroOffset gives it back,
  // so that the offset between the diameters, 0.5 mm, is still there.
  MeasurementSheet sheet =
      ParseSheet(Sheet("roc = 2000\nreadings = \"relative\"\nshared_zero = true\n", "angle = 0\n",
                       "angle = 90\n"),
                 "m.toml");
  ReductionState state;
  // Relative readings need expected readings to be placed; here both zones are expected at 2000.
  RealArray1 expected(2, 2000.0L);
  const ReadingSets sets = CombineSheet(sheet, expected, state);
  // The sets read 1, 2 and 1.5, 2.5. Less their means, 1.5 and 2, both become -0.5, 0.5 or its
  // mirror, so capX agrees between them and the difference of 0.5 has to come from zeroOffset.
  const ExtReal first = sets.sets[1].capX[1] + sets.sets[1].zeroOffset;
  const ExtReal second = sets.sets[2].capX[1] + sets.sets[2].zeroOffset;
  EXPECT_NEAR(double(second - first), 0.5, 1e-15);
}

TEST(DiameterKeysTest, BadDiameterKeysGetOneLine) {
  const struct {
    std::string top, first, second;
    std::string message;
  } cases[] = {
      {"", "angle = 360\n", "angle = 0\n",
       "m.toml:7: error: set[1].angle: 360 is not from 0 up to 360 (degrees: the diameter the set "
       "was read along)"},
      {"", "angle = -10\n", "angle = 0\n",
       "m.toml:7: error: set[1].angle: -10 is not from 0 up to 360 (degrees: the diameter the set "
       "was read along)"},
      {"", "angle = \"90\"\n", "angle = 0\n",
       "m.toml:7: error: set[1].angle: expected a number, found text"},
      {"", "angle = 90\n", "",
       "m.toml:9: error: set[2].angle: missing; set[1] gives the diameter it was read along, so "
       "every set gives its own"},
      {"shared_zero = 1\n", "", "",
       "m.toml:6: error: shared_zero: expected true or false, found a number"},
      {"shared_zero = \"yes\"\n", "", "",
       "m.toml:6: error: shared_zero: expected true or false, found text"},
  };
  for (const auto& c : cases) {
    try {
      ParseSheet(Sheet(c.top, c.first, c.second), "m.toml");
      // Reached when ParseSheet returns without throwing. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << c.top << c.first << c.second << " accepted";
    } catch (const SheetError& e) {
      EXPECT_EQ(e.line(), c.message) << c.top << c.first << c.second;
    }
  }
}

}  // namespace

// Reading the sheet that describes a mirror for its mask: what it takes, in
// which units, and the one line each fault of it gets.
#include <gtest/gtest.h>

#include <string>

#include "input/sheet_error.h"
#include "input/sheet_reader.h"

namespace {

const std::string kMirror =
    "diameter = 8\nunits = \"in\"\ntest = \"foucault\"\nsource = \"fixed\"\nfocal_length = 48\n";

TEST(MaskSheetReaderTest, ReadsTheMirrorAndTheMaskInMillimetres) {
  const MaskSheet s = ParseMaskSheet(
      kMirror +
          "hole = 2\nzones = \"odd\"\ncentral_zone = false\nopening = \"chord\"\n"
          "chord_height = 0.75\nbevel = 0.1\nmicrometer_zero = 0.5\nscale = \"decreasing\"\n"
          "zone_radius = \"rms\"\ntarget_conic = -1.1\n",
      "m.toml");
  EXPECT_FALSE(s.titleGiven);
  EXPECT_TRUE(s.inches);
  // A diameter of 8 inches is 203.2 mm, and half of that is 101.6.
  EXPECT_EQ(s.mirror.outerRadius, 101.6L);
  EXPECT_EQ(s.mirror.innerRadius, 25.4L);
  // The sheet gives focal_length, and the radius of curvature is twice that: 2 * 48 = 96 inches,
  // or 2438.4 mm.
  EXPECT_EQ(s.mirror.roc, 2438.4L);
  EXPECT_EQ(s.mirror.sourceMode, SourceMode::fixed);
  // The source is fixed but the sheet gives no distance for it, so it is put at the radius of
  // curvature and the flag below records that.
  EXPECT_EQ(s.mirror.sourceDistance, 2438.4L);
  EXPECT_TRUE(s.sourceFixedAtRoc);
  // An odd count is asked for without a number, so zones stays empty.
  EXPECT_TRUE(s.oddCount);
  EXPECT_FALSE(s.zones.has_value());
  EXPECT_FALSE(s.centralZone);
  EXPECT_EQ(s.style, OpeningStyle::chord);
  EXPECT_EQ(s.chordHalfHeight, 0.75L * 25.4L);
  EXPECT_EQ(s.bevel, 0.1L * 25.4L);
  // The sheet has no paper key; letter is what this inch sheet gets by default.
  EXPECT_EQ(s.paper, PaperSize::letter);
  EXPECT_EQ(*s.micrometerZero, 0.5L);  // in the sheet's units, as the micrometer reads
  EXPECT_TRUE(s.mirror.decreasing);
  EXPECT_EQ(s.rule, ZoneRadiusRule::rms);
  EXPECT_EQ(*s.mirror.targetConic, -1.1L);
}

struct Fault {
  const char* extra;    // appended to kMirror
  const char* message;  // the line the reader gives, after "m.toml:"
};

class MaskSheetFaultTest : public testing::TestWithParam<Fault> {};

TEST_P(MaskSheetFaultTest, GetsOneLineNamingTheKey) {
  try {
    // The extra lines follow the valid mirror, so the fault under test is the one that can be
    // reported.
    ParseMaskSheet(kMirror + GetParam().extra, "m.toml");
    ADD_FAILURE() << GetParam().extra << ": read without a fault";
  } catch (const SheetError& e) {
    EXPECT_EQ(e.line(), std::string("m.toml:") + GetParam().message) << GetParam().extra;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MaskSheetFaultTest,
    testing::Values(
        Fault{"[[set]]\naxial = [1, 2]\n",
              "6: error: set: a mask is designed from a sheet without [[set]] tables; remove them"},
        Fault{"edges = [0, 2, 4]\n",
              "6: error: edges: a mask is designed from the zone count (zones), not from edges"},
        Fault{"roc = 96\n", "5: error: focal_length: give either roc or focal_length, not both"},
        Fault{"zones = 1\n", "6: error: zones: not in 2 .. 250"},
        Fault{"zones = 4.5\n", "6: error: zones: must be a whole number or \"odd\""},
        Fault{"zones = \"even\"\n", "6: error: zones: \"even\" is not \"odd\""},
        Fault{"central_zone = 0\n",
              "6: error: central_zone: expected true or false, found a number"},
        Fault{"sector_angle = 90\n",
              "6: error: sector_angle: the half angle in degrees, above 0 and below 90"},
        Fault{"chord_height = 1\n", "6: error: chord_height: only for opening = \"chord\""},
        Fault{"opening = \"chord\"\nchord_height = 4\n",
              "7: error: chord_height: must be below the mirror's radius"},
        Fault{"bevel = -1\n", "6: error: bevel: must not be below 0"},
        Fault{"paper = \"a3\"\n", "6: error: paper: \"a3\" is not \"a4\" or \"letter\""},
        Fault{"readings = \"relative\"\n",
              "6: error: readings: belongs in the sheet of readings; the sheet written with the "
              "mask has it"},
        Fault{"zonse = 5\n", "6: error: zonse: unknown key; did you mean \"zones\"?"}));

// The sheet is written out because kMirror already gives a focal length. A missing key has no line
// of its own, so the message has no line number.
TEST(MaskSheetReaderTest, NeedsTheRadiusOfCurvature) {
  try {
    ParseMaskSheet("diameter = 8\ntest = \"foucault\"\nsource = \"moving\"\n", "m.toml");
    ADD_FAILURE() << "read without roc";
  } catch (const SheetError& e) {
    EXPECT_EQ(e.line(),
              "m.toml: error: roc: missing; give the radius of curvature or focal_length");
  }
}

}  // namespace

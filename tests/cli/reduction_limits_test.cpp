// Measurements refused before any fit because their geometry leaves nothing to
// reduce, and the limits themselves, which still reduce.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

// One row of the table. An empty `message` selects the complete-run branch, which never reads
// `remark`; otherwise both strings are compared in full.
struct LimitCase {
  const char* name;
  // Goes in without a line end, which the test adds; one number leaves the inner diameter out.
  const char* diameters;  // line 2
  const char* zones;      // zone lines
  // Must be "" and not null for a complete run, since the test reads its first character.
  const char* message;    // the last line printed, "" for a complete run
  const char* remark;     // the remark on standard error that says why, without "m.txt:"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LimitCase; without it a failure would show the raw bytes of the struct.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class ReductionLimitsTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ReductionLimitsTest, RefusesBeforeAnyFitOrRunsToTheEnd) {
  const LimitCase& c = GetParam();
  ScratchDirectory dir;
  dir.Write("MIRROR.GGP", "old");
  dir.Write("MIRROR.PNG", "old picture");
  dir.Write("m.txt", std::string("limits\r\n") + c.diameters + "\r\nF\r\n0\r\nr x\r\n" + c.zones);
  ProgramRun run = RunProgram(ZonalBinary(), {"m.txt"}, dir.path());
  if (*c.message == '\0') {
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    EXPECT_NE(dir.Read("MIRROR.GGP"), "old");
    // The checks below hold for a refusal alone and would fail after a complete run.
    return;
  }
  // Compared whole, so the title and the test name are echoed before the refusal and no result may
  // follow it.
  EXPECT_EQ(run.out, std::string("\r\nlimits\r\nMoving-source Foucault\r\n") + c.message + "\r\n");
  EXPECT_EQ(run.err, std::string("m.txt:") + c.remark + "\r\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(dir.Read("MIRROR.GGP"), "old");
  EXPECT_EQ(dir.Read("MIRROR.PNG"), "old picture");
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, ReductionLimitsTest,
    ::testing::Values(
        LimitCase{"zero_diameter", "0", "1 2000\r\n2 2000\r\n",
                  "Input error:  mirror diameter must be above 0.",
                  "2: error: the mirror diameter is 0 or missing, not above 0; line 2 begins with "
                  "the mirror diameter in mm"},
        LimitCase{"negative_diameter", "-200", "1 2000\r\n2 2000\r\n",
                  "Input error:  mirror diameter must be above 0.",
                  "2: error: the mirror diameter is -200, not above 0; line 2 begins with the "
                  "mirror diameter in mm"},
        LimitCase{"negative_inner_diameter", "200 -20", "10 2000\r\n20 2000\r\n",
                  "Input error:  negative inner diameter.",
                  "2: error: the inner diameter -20 is negative; the second number on line 2 is "
                  "the diameter of the central hole, or leave it out"},
        LimitCase{"inner_equal_to_outer", "200 200", "10 2000\r\n20 2000\r\n",
                  "Input error:  inner diameter not below the mirror diameter.",
                  "2: error: the inner diameter 200 is not below the mirror diameter 200; line 2 "
                  "holds the mirror diameter first, then the diameter of the central hole"},
        LimitCase{"inner_above_outer", "200 300", "10 2000\r\n20 2000\r\n",
                  "Input error:  inner diameter not below the mirror diameter.",
                  "2: error: the inner diameter 300 is not below the mirror diameter 200; line 2 "
                  "holds the mirror diameter first, then the diameter of the central hole"},
        LimitCase{"too_large", "5000.002", "10 2000\r\n20 2000\r\n",
                  "Input error:  mirror diameter above 5000 mm.",
                  "2: error: the mirror diameter 5000.002 mm is above the 5000 mm this program "
                  "reduces; is it in mm?"},
        LimitCase{"largest", "5000", "1000 20000\r\n2000 20000.1\r\n", "", ""},
        LimitCase{"zone_one_mm_beyond_the_edge", "200", "50 2000\r\n101 2000\r\n",
                  "Input error:  zone radius 101.00 lies 1 mm or more beyond the mirror edge.",
                  "7: error: zone radius 101 is beyond the edge of the mirror, whose radius is 100 "
                  "(half the diameter 200); were zone diameters written instead of radii?"},
        // Diameters in place of radii: the first zone out of reach is named.
        LimitCase{"zone_diameters", "200", "40 2000.4\r\n120 2003.6\r\n180 2008.1\r\n",
                  "Input error:  zone radius 120.00 lies 1 mm or more beyond the mirror edge.",
                  "7: error: zone radius 120 is beyond the edge of the mirror, whose radius is 100 "
                  "(half the diameter 200); were zone diameters written instead of radii?"},
        LimitCase{"zone_just_inside_the_knots", "200", "50 2000\r\n100.99 2000.003\r\n", "", ""}),
    [](const ::testing::TestParamInfo<LimitCase>& p) { return std::string(p.param.name); });

}  // namespace

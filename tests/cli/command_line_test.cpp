// The argument check and the opening of the measurement file.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

// One refused command line with the exact bytes expected on each stream; the test compares both
// whole, line ends included.
struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string expectedOut;
  std::string expectedErr;  // the remark that says why, on standard error
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in failure
// messages.
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLineTest, PrintsItsLineAndExitsWithOne) {
  ScratchDirectory dir;
  // A complete run writes its plot file and picture under these two names, so the old contents
  // surviving shows that a refused run leaves earlier results alone.
  dir.Write("MIRROR.GGP", "keep me");
  dir.Write("MIRROR.PNG", "keep me too");
  // The scratch directory holds only those two files, so foo.dat cannot be found there and "."
  // names the directory itself.
  ProgramRun run = RunProgram(ZonalBinary(), GetParam().arguments, dir.path());
  EXPECT_EQ(run.out, GetParam().expectedOut);
  EXPECT_EQ(run.err, GetParam().expectedErr);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(dir.Read("MIRROR.GGP"), "keep me");
  EXPECT_EQ(dir.Read("MIRROR.PNG"), "keep me too");
}

// The first two cases share their standard output and differ only in the remark. Neither a.txt nor
// b.txt exists, so the second also shows that the count is judged before a file is opened. The
// names become test name suffixes and must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        ArgumentCase{"none",
                     {},
                     "Need name of data file on command line.\r\n",
                     "zonal: error: no measurement file named; usage: zonal [OPTIONS] FILE (see "
                     "zonal --help)\r\n"},
        ArgumentCase{"two",
                     {"a.txt", "b.txt"},
                     "Need name of data file on command line.\r\n",
                     "zonal: error: 2 files named (a.txt, b.txt); a run reduces one; usage: zonal "
                     "[OPTIONS] FILE (see zonal --help)\r\n"},
        ArgumentCase{"missing",
                     {"foo.dat"},
                     "foo.dat not found.\r\n",
                     "foo.dat: error: cannot be opened: No such file or directory\r\n"},
        ArgumentCase{"directory",
                     {"."},
                     ". not found.\r\n",
                     ".: error: is a directory, not a measurement file\r\n"}),
    [](const ::testing::TestParamInfo<ArgumentCase>& p) { return std::string(p.param.name); });

}  // namespace

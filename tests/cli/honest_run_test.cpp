// Runs that say what is so: a repeatability that cannot be the readings'
// scatter is refused, every zone inside the hole is an error, counts are
// decimal, the messages name the real cause, a sheet is told by its name in
// any case, a long title is cut at a character, and nothing but the run's own
// lines reaches a log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

std::string ExampleText(const std::string& name) {
  return ReadFileBytes(std::filesystem::path(ZONAL_SOURCE_DIR) / "examples" / name);
}

ProgramRun RunOn(const std::string& name, const std::string& text,
                 const std::vector<std::string>& options) {
  ScratchDirectory dir;
  dir.Write(name, text);
  std::vector<std::string> arguments = {"--batch"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(name);
  return RunProgram(ZonalBinary(), arguments, dir.path());
}

// --- A stated repeatability that cannot be the scatter of the readings --------

struct Repeatability {
  const char* name;
  std::vector<std::string> options;
  int exitStatus;
  std::string err;
};

void PrintTo(const Repeatability& c, std::ostream* os) { *os << c.name; }

class RepeatabilityTest : public ::testing::TestWithParam<Repeatability> {};

// The 8-inch example's readings span 1.7690 mm.
TEST_P(RepeatabilityTest, IsRefusedWithTheReasonBeforeAnyTrial) {
  const ProgramRun run = RunOn("m.txt", ExampleText("foucault-8inch.txt"), GetParam().options);
  EXPECT_EQ(run.exitStatus, GetParam().exitStatus);
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_EQ(run.out.find("How sure"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Strehl"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Sigmas, RepeatabilityTest,
    ::testing::Values(
        Repeatability{"BeyondDoublePrecision",
                      {"--trials", "200", "--repeatability", "1e4000"},
                      1,
                      "m.txt: error: repeatability 1.00000000000000000E+4000 mm: larger than the "
                      "span of the readings themselves (1.7690 mm); it is the scatter of one "
                      "reading\r\n"},
        Repeatability{"AHundredMillionKilometres",
                      {"--repeatability", "1e14"},
                      1,
                      "m.txt: error: repeatability 100000000000000.0000 mm: larger than the span "
                      "of the readings themselves (1.7690 mm); it is the scatter of one "
                      "reading\r\n"},
        Repeatability{"Denormal",
                      {"--repeatability", "1e-4940"},
                      2,
                      "zonal: error: --repeatability '1e-4940': too small (it underflows "
                      "extended precision) (see zonal --help)\r\n"}),
    [](const ::testing::TestParamInfo<Repeatability>& p) { return std::string(p.param.name); });

// --- Every zone inside the hole -------------------------------------------------

TEST(HonestRunTest, EveryZoneInsideTheHoleIsAnErrorNamingBoth) {
  const std::string sheet =
      "title = \"in the hole\"\ndiameter = 200\nhole = 150\ntest = \"foucault\"\n"
      "source = \"moving\"\nradii = [20, 50]\n[[set]]\naxial = [2000.1, 2000.4]\n";
  const ProgramRun run = RunOn("m.toml", sheet, {});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err,
            "m.toml:6: error: every zone lies inside the central hole: zone radii 20 .. 50, hole "
            "radius 75 (diameter 150); the zones must read the glass outside it\r\n");
  EXPECT_NE(run.out.find("Input error:  every zone lies inside the central hole.\r\n"),
            std::string::npos)
      << run.out;
  // One zone outside the hole is a measurement, however poor.
  std::string outside = sheet;
  outside.replace(outside.find("50]"), 2, "80");
  const ProgramRun oneOutside = RunOn("m.toml", outside, {});
  EXPECT_EQ(oneOutside.exitStatus, 0) << oneOutside.err;
}

// --- Counts in decimal; messages that name the cause ---------------------------

TEST(HonestRunTest, ALeadingZeroLeavesACountDecimal) {
  const ProgramRun run = RunOn("m.txt", ExampleText("foucault-8inch.txt"),
                               {"--trials", "010", "--repeatability", "0.01"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("How sure: 10 trials"), std::string::npos) << run.out;
}

struct Message {
  const char* name;
  std::vector<std::string> options;
  std::string expected;  // a line of standard output or error
};

void PrintTo(const Message& c, std::ostream* os) { *os << c.name; }

class CauseTest : public ::testing::TestWithParam<Message> {};

TEST_P(CauseTest, IsNamed) {
  const ProgramRun run = RunOn("m.txt", ExampleText("foucault-8inch.txt"), GetParam().options);
  EXPECT_NE((run.out + run.err).find(GetParam().expected), std::string::npos) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, CauseTest,
    ::testing::Values(
        Message{"DenormalTargetConic",
                {"--target-conic", "4e-4950"},
                "zonal: error: --target-conic '4e-4950': too small (it underflows extended "
                "precision) (see zonal --help)"},
        Message{"InfiniteTargetConic",
                {"--target-conic", "1e5000"},
                "zonal: error: --target-conic '1e5000': not a finite number (see zonal --help)"},
        Message{"DivergingHyperboloid",
                {"--target-conic", "-1e4"},
                "Target conic K = -10000.0000: the fit of its vertex radius diverged: no such "
                "surface fits."}),
    [](const ::testing::TestParamInfo<Message>& p) { return std::string(p.param.name); });

// --- A sheet by its name, in any case; a long title cut at a character ------

TEST(HonestRunTest, ASheetNamedInCapitalsIsReadAsASheet) {
  const std::string sheet = ExampleText("foucault-fixed.toml");
  const ProgramRun lower = RunOn("s.toml", sheet, {});
  const ProgramRun upper = RunOn("S.TOML", sheet, {});
  EXPECT_EQ(upper.exitStatus, 0) << upper.out << upper.err;
  EXPECT_EQ(upper.out, lower.out);
}

TEST(HonestRunTest, ALongTitleIsCutBeforeACharacterThatWouldNotFit) {
  // 254 bytes and then two-byte characters: the 255th byte begins one.
  const std::string title = std::string(254, 'x') + "\xc3\xa9\xc3\xa9";
  std::string sheet = ExampleText("foucault-fixed.toml");
  sheet.replace(0, sheet.find('\n'), "title = \"" + title + "\"");
  const ProgramRun classic = RunOn("m.toml", sheet, {"--classic"});
  EXPECT_EQ(classic.exitStatus, 0) << classic.err;
  EXPECT_EQ(classic.out.substr(0, classic.out.find("\r\n")), std::string(254, 'x'));
  const ProgramRun run = RunOn("m.toml", sheet, {});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("\r\n" + std::string(254, 'x') + "\r\n"), std::string::npos);
  EXPECT_EQ(run.out.find("\xc3\r\n"), std::string::npos);
}

// --- No progress line where no one watches ---------------------------------------

TEST(HonestRunTest, ManyTrialsShowNoProgressLineOnAPipe) {
  const ProgramRun run =
      RunOn("m.toml", ExampleText("foucault-8inch-passes.toml"), {"--trials", "20000"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err.find("Trials:"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
}

}  // namespace

// Whole-program runs of measurement sheets: the bundled sheets, a sheet that
// runs byte for byte as the classic file of the same numbers, exact mirrors
// read the way mirror makers read them, and the one line a bad sheet gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/exact_sheet.h"
#include "support/run_program.h"

namespace {

const std::filesystem::path kExamples = std::filesystem::path(ZONAL_SOURCE_DIR) / "examples";

std::vector<std::string> ExampleSheets() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    if (entry.path().extension() == ".toml") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The text after `label` up to the end of its line.
std::string After(const std::string& text, const std::string& label) {
  const std::size_t at = text.rfind(label);
  if (at == std::string::npos) return "";
  const std::size_t start = at + label.size();
  return text.substr(start, text.find('\r', start) - start);
}

ProgramRun RunZonal(const ScratchDirectory& dir, const std::string& name) {
  return RunProgram(ZonalBinary(), {name}, dir.path(), "\n\n");
}

TEST(SheetRunTest, EveryExampleSheetRunsToTheEnd) {
  const std::vector<std::string> sheets = ExampleSheets();
  ASSERT_GE(sheets.size(), 7u);
  for (const std::string& name : sheets) {
    ScratchDirectory dir;
    dir.Write(name, ReadFileBytes(kExamples / name));
    const ProgramRun run = RunZonal(dir, name);
    EXPECT_EQ(run.exitStatus, 0) << name;
    EXPECT_EQ(run.err, "") << name;
    EXPECT_NE(run.out.find("Plot file:  MIRROR.GGP.\r\n"), std::string::npos) << name;
    EXPECT_TRUE(dir.Exists("MIRROR.GGP")) << name;
    EXPECT_TRUE(dir.Exists("MIRROR.PNG")) << name;
  }
}

// A sheet of absolute readings at given radii holds the same numbers as the
// classic file of the same mirror, so the two runs are the same to the byte,
// but for the line by which a sheet of one set without a repeatability says
// that it has no confidence statement.
TEST(SheetRunTest, AbsoluteSheetRunsExactlyAsTheClassicFileOfItsNumbers) {
  ScratchDirectory classic;
  classic.Write("m.txt", ReadFileBytes(kExamples / "foucault-fixed.txt"));
  const ProgramRun classicRun = RunZonal(classic, "m.txt");
  ScratchDirectory sheet;
  sheet.Write("m.toml", ReadFileBytes(kExamples / "foucault-fixed.toml"));
  const ProgramRun sheetRun = RunZonal(sheet, "m.toml");
  // The classic transcript to the byte, then the blocks of a sheet: the
  // figures to quote and the confidence statement's line.
  ASSERT_GT(sheetRun.out.size(), classicRun.out.size());
  EXPECT_EQ(sheetRun.out.substr(0, classicRun.out.size()), classicRun.out);
  const std::string blocks = sheetRun.out.substr(classicRun.out.size());
  EXPECT_EQ(blocks.rfind("\r\nFigures to quote, against the least-squares paraboloid", 0), 0u);
  const std::string last =
      "\r\n\r\nNo confidence statement: one reading set and no repeatability given.\r\n";
  ASSERT_GT(blocks.size(), last.size());
  EXPECT_EQ(blocks.substr(blocks.size() - last.size()), last);
  EXPECT_EQ(sheetRun.exitStatus, 0);
  EXPECT_EQ(sheet.Read("MIRROR.GGP"), classic.Read("MIRROR.GGP"));
  EXPECT_EQ(sheet.Read("MIRROR.PNG"), classic.Read("MIRROR.PNG"));
}

struct ExactCase {
  const char* name;
  TestKind kind;
  const char* source;  // "moving" or "fixed" (at roc)
  ExtReal conicConstant;
  bool decreasing;
  const char* zoneRadius;
};

void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.name; }

// An 8 inch f/6 (R = 96 in) read in inches from micrometer zeros 3 and 1.5
// inches short of the centre of curvature, in two passes, through a Couder mask
// of seven zones. The readings are exact at the zone radius of the sheet's rule.
// The run must print the figures of the classic file that holds the exact
// readings in mm at the same radii, whatever the rule, the scale or the test;
// the focal length too where the placing is exact (a paraboloid, whose readings
// have the paraboloid's mean). Against the mirror itself the conic constant is
// off by the method's own error, which the mask's wide zones make up to 0.01
// here (the readings are fitted linearly between zones).
class ExactSheetTest : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactSheetTest, GivesTheFiguresOfTheClassicFileOfTheSameMirror) {
  const ExactCase& c = GetParam();
  MirrorShape mirror;
  mirror.vertexRadius = 96.0L * 25.4L;
  mirror.conicConstant = c.conicConstant;
  ExactSheet sheet;
  sheet.inches = true;
  sheet.diameter = 8.0L * 25.4L;
  sheet.kind = c.kind;
  sheet.source = c.source;
  sheet.roc = mirror.vertexRadius;
  sheet.relative = true;
  sheet.decreasing = c.decreasing;
  for (ExtReal e : {0.0L, 1.2L, 1.9L, 2.5L, 2.95L, 3.35L, 3.7L, 4.0L}) {
    sheet.edges.push_back(e * 25.4L);
  }
  sheet.zoneRadius = c.zoneRadius;
  sheet.sets = {{"", mirror, 93.0L * 25.4L, {}}, {"", mirror, 94.5L * 25.4L, {}}};
  ScratchDirectory dir;
  dir.Write("m.toml", ExactSheetText(sheet));
  const ProgramRun run = RunZonal(dir, "m.toml");
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  mirror.outerRadius = sheet.diameter * 0.5L;
  const ExtReal source = std::string(c.source) == "fixed" ? mirror.vertexRadius : 0.0L;
  dir.Write("m.txt", MeasurementFileText(mirror, c.kind, source, "exact", ExactSheetZones(sheet)));
  const ProgramRun classic = RunZonal(dir, "m.txt");
  ASSERT_EQ(classic.exitStatus, 0);

  const std::string b = After(run.out, "deformation b = ");
  EXPECT_EQ(b, After(classic.out, "deformation b = "));
  EXPECT_LE(std::fabs(std::stold(b) - c.conicConstant), 0.01L) << b;
  if (c.conicConstant == -1.0L) {
    EXPECT_EQ(After(run.out, "parabola = "), After(classic.out, "parabola = "));
    EXPECT_EQ(After(run.out, "parabola = "), "1219.2 mm.");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mirrors, ExactSheetTest,
    ::testing::Values(
        ExactCase{"ParaboloidFoucault", TestKind::foucault, "moving", -1.0L, false, ""},
        ExactCase{"ParaboloidDecreasingScaleMeanRule", TestKind::foucault, "moving", -1.0L, true,
                  "mean"},
        ExactCase{"ParaboloidFixedFoucaultRmsRule", TestKind::foucault, "fixed", -1.0L, false,
                  "rms"},
        ExactCase{"EllipsoidCaustic", TestKind::caustic, "moving", -0.5L, false, ""},
        ExactCase{"HyperboloidPoorMansFixed", TestKind::poorMan, "fixed", -1.6L, true, ""},
        ExactCase{"SphereFoucault", TestKind::foucault, "moving", 0.0L, false, ""}));

// Two passes of the same mirror from different zeros: each set alone is the
// combined measurement, so its line repeats the summary's figures; the lines
// follow the final summary at once.
TEST(SheetRunTest, TwoSetsPrintEachSetReducedAloneAfterTheFinalSummary) {
  MirrorShape mirror;
  mirror.vertexRadius = 2438.4L;
  mirror.conicConstant = -0.8L;
  ExactSheet sheet;
  sheet.diameter = 203.2L;
  sheet.roc = 2438.4L;
  sheet.relative = true;
  sheet.edges = {0.0L, 30.0L, 50.0L, 66.0L, 80.0L, 92.0L, 101.6L};
  sheet.sets = {{"pass 1", mirror, 2400.0L, {}}, {"pass 2", mirror, 2450.0L, {}}};
  ScratchDirectory dir;
  dir.Write("m.toml", ExactSheetText(sheet));
  const ProgramRun run = RunZonal(dir, "m.toml");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string focal = After(run.out, "parabola = ");
  const std::string conic = After(run.out, "deformation b = ");
  const std::string block = "Plot file:  MIRROR.GGP.\r\n\r\nEach reading set reduced alone:\r\n";
  const std::size_t at = run.out.rfind(block);
  ASSERT_NE(at, std::string::npos) << run.out;
  std::size_t line = at + block.size();
  for (const char* label : {"pass 1", "pass 2"}) {
    const std::string expected = std::string(label) + ": focal length " +
                                 focal.substr(0, focal.size() - 1) + ", conic " + conic + ", P-V ";
    EXPECT_EQ(run.out.substr(line, expected.size()), expected);
    line = run.out.find("\r\n", line) + 2;
  }
}

// One set prints no set lines; the confidence statement needs a stated
// repeatability then, and without one the run says so in one line.
TEST(SheetRunTest, OneSetPrintsNoSetLinesAndNoConfidenceWithoutRepeatability) {
  ExactSheet sheet;
  sheet.diameter = 200.0L;
  sheet.radii = {20.0L, 45.0L, 70.0L, 95.0L};
  MirrorShape mirror;
  mirror.vertexRadius = 2000.0L;
  mirror.conicConstant = -1.0L;
  sheet.sets = {{"", mirror, 0.0L, {}}};
  ScratchDirectory dir;
  dir.Write("m.toml", ExactSheetText(sheet));
  const ProgramRun plain = RunZonal(dir, "m.toml");
  EXPECT_EQ(plain.exitStatus, 0);
  EXPECT_EQ(plain.out.find("Each reading set"), std::string::npos);
  EXPECT_EQ(plain.out.find("How sure"), std::string::npos);
  const std::string noStatement =
      "\r\n\r\nNo confidence statement: one reading set and no repeatability given.\r\n";
  EXPECT_NE(plain.out.find("Plot file:  MIRROR.GGP.\r\n\r\nFigures to quote"), std::string::npos);
  ASSERT_GE(plain.out.size(), noStatement.size());
  EXPECT_EQ(plain.out.substr(plain.out.size() - noStatement.size()), noStatement);

  sheet.repeatability = 0.005L;
  dir.Write("m.toml", ExactSheetText(sheet));
  const ProgramRun stated = RunZonal(dir, "m.toml");
  EXPECT_EQ(stated.exitStatus, 0);
  EXPECT_NE(stated.out.find("How sure"), std::string::npos);
}

// --classic writes the classic file of each bundled sheet; a run of it prints
// the sheet run's transcript up to the end of its final summary, byte for byte
// (the sheet run goes on with its sets and their confidence statement), and
// writes the same MIRROR.GGP and MIRROR.PNG.
TEST(SheetRunTest, ClassicFileOfEveryBundledSheetRunsAsTheSheet) {
  for (const std::string& name : ExampleSheets()) {
    SCOPED_TRACE(name);
    ScratchDirectory sheetDir;
    sheetDir.Write(name, ReadFileBytes(kExamples / name));
    const ProgramRun classic = RunProgram(ZonalBinary(), {"--classic", name}, sheetDir.path());
    ASSERT_EQ(classic.exitStatus, 0) << classic.err;
    EXPECT_EQ(classic.err, "");
    EXPECT_FALSE(sheetDir.Exists("MIRROR.GGP"));
    const ProgramRun sheetRun = RunZonal(sheetDir, name);

    ScratchDirectory classicDir;
    classicDir.Write("m.txt", classic.out);
    const ProgramRun classicRun = RunZonal(classicDir, "m.txt");
    EXPECT_EQ(classicRun.exitStatus, 0);
    EXPECT_EQ(classicRun.err, "");
    ASSERT_LE(classicRun.out.size(), sheetRun.out.size());
    EXPECT_EQ(sheetRun.out.substr(0, classicRun.out.size()), classicRun.out);
    const std::string rest = sheetRun.out.substr(classicRun.out.size());
    EXPECT_TRUE(rest.empty() || rest.rfind("\r\n", 0) == 0) << rest.substr(0, 200);
    EXPECT_EQ(classicDir.Read("MIRROR.GGP"), sheetDir.Read("MIRROR.GGP"));
    EXPECT_EQ(classicDir.Read("MIRROR.PNG"), sheetDir.Read("MIRROR.PNG"));
  }
}

TEST(SheetRunTest, ClassicTakesOnlyASheet) {
  ScratchDirectory dir;
  dir.Write("m.txt", ReadFileBytes(kExamples / "foucault-8inch.txt"));
  const ProgramRun run = RunProgram(ZonalBinary(), {"--classic", "m.txt"}, dir.path());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "zonal: error: --classic takes a measurement sheet, a FILE ending in .toml ('m.txt') "
            "(see zonal --help)\r\n");
}

TEST(SheetRunTest, ClassicOfABadSheetWritesNothing) {
  ScratchDirectory dir;
  dir.Write("m.toml", "title = \"t\"\ndiameter = 200\n");
  const ProgramRun run = RunProgram(ZonalBinary(), {"--classic", "m.toml"}, dir.path());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "m.toml: error: test: missing\r\n");
}

TEST(SheetRunTest, BadSheetGetsOneLineOnStandardErrorAndLeavesThePlotFile) {
  ScratchDirectory dir;
  dir.Write("MIRROR.GGP", "earlier result\r\n");
  dir.Write("m.toml",
            "title = \"t\"\ndiameter = 200\ntest = \"foucault\"\nsource = \"moving\"\n"
            "radii = [40, 70]\n[[set]]\naxail = [2000, 2001]\n");
  const ProgramRun run = RunZonal(dir, "m.toml");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "m.toml:7: error: set[1].axail: unknown key; did you mean \"axial\"?\r\n");
  EXPECT_EQ(dir.Read("MIRROR.GGP"), "earlier result\r\n");
  EXPECT_FALSE(dir.Exists("MIRROR.PNG"));
}

TEST(SheetRunTest, MissingSheetIsNotFound) {
  ScratchDirectory dir;
  const ProgramRun run = RunZonal(dir, "absent.toml");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, "absent.toml not found.\r\n");
}

}  // namespace

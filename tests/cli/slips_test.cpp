// The slips mirror makers make with their sheets and files, each with the one
// remark it gets and the run's exit status, and no slip ending in a
// floating-point runtime error; and the silence over every bundled example and
// every exact mirror of the test helpers in every test and source mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "support/exact_sheet.h"
#include "support/run_program.h"

namespace {

// ZONAL_SOURCE_DIR is a macro the build has to define as a string literal. The bundled examples
// are read from this directory in the source tree, while the program runs on copies in scratch
// directories.
const std::filesystem::path kExamples = std::filesystem::path(ZONAL_SOURCE_DIR) / "examples";
// Millimetres in an inch. The mirrors and sheets below hold their lengths in millimetres even
// where the sheet is written in inches, so each inch figure is multiplied by this.
constexpr ExtReal kInch = 25.4L;

// text with its one occurrence of `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // EXPECT rather than ASSERT, because an ASSERT macro needs a function that returns void. When
  // the pattern is absent the text comes back unchanged and the running test is already marked as
  // failed. Only the first occurrence is replaced, so the caller has to pick a pattern that occurs
  // once.
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The sheet with every axial reading x written as f(x), to `decimals`.
std::string MapAxial(const std::string& text, const std::function<ExtReal(ExtReal)>& f,
                     int decimals) {
  // The text is rebuilt line by line: a line that starts with "axial = [" is rewritten and the
  // others are copied. Each line is given a newline, so a last line without one gains it.
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline ends at the end of the text; start then becomes one more than
    // the size, which ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    const std::string head = "axial = [";
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    if (line.rfind(head, 0) == 0) {
      std::string mapped = head;
      const char* p = line.c_str() + head.size();
      // The index serves only to leave the comma off before the first value. Each slot must hold
      // something strtold can read, since p moves on only past what was parsed.
      for (int i = 0; *p != ']' && *p != '\0'; ++i) {
        char* next = nullptr;
        const ExtReal x = std::strtold(p, &next);
        char value[64];
        // The L modifier needs f to return a long double. The value mapped is the one already
        // rounded in the sheet, so that rounding is scaled with it: 0.2527 times 1000 at one
        // decimal is written 252.7.
        std::snprintf(value, sizeof value, "%.*Lf", decimals, f(x));
        mapped += std::string(i > 0 ? ", " : "") + value;
        p = next;
        while (*p == ',' || *p == ' ') ++p;
      }
      line = mapped + "]";
    }
    out += line + "\n";
    start = end + 1;
  }
  return out;
}

// An 8 inch f/6 paraboloid (R = 96 in) read in inches from a micrometer's
// zero through a Couder mask of seven zones, as a mirror maker writes it.
ExactSheet EightInchSheet(const char* source = "moving", int sets = 1) {
  // The shape is 8 in = 203.2 mm across with R = 96 in = 2438.4 mm, the radius quoted in the
  // expected remarks. Changing any figure here changes those remarks as well as the patterns that
  // Replaced looks for.
  MirrorShape mirror;
  mirror.vertexRadius = 96.0L * kInch;
  mirror.conicConstant = -1.0L;
  ExactSheet sheet;
  sheet.title = "8 inch f/6";
  sheet.inches = true;
  sheet.diameter = 8.0L * kInch;
  sheet.source = source;
  sheet.roc = mirror.vertexRadius;
  sheet.relative = true;
  // Eight edges bound seven openings, hence the "8 readings for 7 zones" when a decimal comma
  // splits one reading in two.
  for (ExtReal e : {0.0L, 1.2L, 1.9L, 2.5L, 2.95L, 3.35L, 3.7L, 4.0L}) {
    sheet.edges.push_back(e * kInch);
  }
  // Zeros a quarter of an inch short of the centre of curvature: readings
  // from 0.25 in.
  for (int s = 0; s < sets; ++s) {
    // Each further set has its zero 0.125 in nearer the mirror: 95.75 in for the first, 95.625 in
    // for the second. The sets therefore measure the same mirror and differ only by a constant
    // shift.
    sheet.sets.push_back({"", mirror, (95.75L - 0.125L * ExtReal(s)) * kInch, {}});
  }
  // Expected remarks quote readings to this precision, such as 0.2527 in.
  sheet.decimals = 4;
  return sheet;
}

std::string EightInch() { return ExactSheetText(EightInchSheet()); }

// One slip and what the program must answer. The text is a function so that the sheet is built
// while its own test runs, and a failed EXPECT inside Replaced is charged to that test rather than
// raised when the parameters are set up.
struct SlipSheet {
  const char* name;
  std::function<std::string()> text;  // the sheet m.toml, or the file m.txt when classic
  bool classic;
  // Compared whole, so a second remark fails the case as surely as a missing one. Lines end in
  // \r\n.
  std::string err;  // standard error, every line
  int exitStatus;
  // Left empty, the end of standard output is not checked.
  std::string outEnd = "";  // how standard output ends, when it matters
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SlipSheet. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const SlipSheet& c, std::ostream* os) { *os << c.name; }

class SlipSheetTest : public ::testing::TestWithParam<SlipSheet> {};

// Each case gets its own scratch directory, and the program runs inside it with a bare file name.
// That is why the expected remarks begin with "m.toml:" or "m.txt:" and not with a path that
// changes from run to run.
TEST_P(SlipSheetTest, GetsItsRemarkAndNoRuntimeError) {
  const SlipSheet& c = GetParam();
  ScratchDirectory dir;
  const std::string name = c.classic ? "m.txt" : "m.toml";
  dir.Write(name, c.text());
  const ProgramRun run = RunProgram(ZonalBinary(), {"--batch", name}, dir.path());
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.exitStatus, c.exitStatus) << run.out;
  // Checked for the failing cases too: an input that cannot be reduced has to end in an error of
  // the program's own wording, not in a floating-point fault.
  EXPECT_EQ(run.out.find("Runtime error"), std::string::npos) << run.out;
  if (!c.outEnd.empty()) {
    // ASSERT stops the test here when the output is too short; otherwise the subtraction below
    // would wrap round and substr would throw.
    ASSERT_GE(run.out.size(), c.outEnd.size());
    EXPECT_EQ(run.out.substr(run.out.size() - c.outEnd.size()), c.outEnd);
  }
}

// In these cases a warning or a note leaves the exit status at 0 and an error makes it 1. The line
// number in a remark counts the lines of the edited sheet: taking out the units or the readings
// line moves the axial line from 11 to 10, and putting a hole line before the edges makes that
// line number 8. The names become test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Slips, SlipSheetTest,
    ::testing::Values(
        SlipSheet{
            "MovingSourceDeclaredFixed",
            [] { return Replaced(EightInch(), "source = \"moving\"", "source = \"fixed\""); },
            false,
            "m.toml:5: warning: source: these readings look like a moving-source test: they are "
            "1.00 "
            "times the moving-source readings of a paraboloid of radius 2438.4 mm but 0.50 times "
            "the "
            "fixed-source ones, and the sheet says fixed; if the source moved with the knife-edge, "
            "write source = \"moving\"\r\n",
            0},
        SlipSheet{"FixedSourceDeclaredMoving",
                  [] {
                    // The reverse of the case before: the readings are computed for a fixed source
                    // and only the word is changed. Fixed-source readings vary twice as much from
                    // zone to zone as moving-source ones, hence 2.00 here and 0.50 there.
                    return Replaced(ExactSheetText(EightInchSheet("fixed")), "source = \"fixed\"",
                                    "source = \"moving\"");
                  },
                  false,
                  "m.toml:5: warning: source: these readings look like a fixed-source test: they "
                  "are 1.00 "
                  "times the fixed-source readings of a paraboloid of radius 2438.4 mm but 2.00 "
                  "times the "
                  "moving-source ones, and the sheet says moving; if the source stood still, write "
                  "source = "
                  "\"fixed\" (the source at roc) or its distance from the mirror\r\n",
                  0},
        SlipSheet{
            "NoUnits", [] { return Replaced(EightInch(), "units = \"in\"\n", ""); }, false,

            "m.toml:2: warning: diameter: 8 makes a mirror of 8 mm, smaller than any telescope "
            "mirror, "
            "since the sheet gives no units and lengths are then in mm: if the sheet is in inches, "
            "write units = \"in\"\r\n",
            0},
        SlipSheet{"MicrometresInAMillimetreSheet",
                  [] {
                    ExactSheet sheet = EightInchSheet();
                    sheet.inches = false;
                    sheet.decimals = 1;
                    const std::string mm = ExactSheetText(sheet);
                    return MapAxial(
                        mm, [](ExtReal x) { return x * 1000.0L; }, 0);
                  },
                  false,
                  "m.toml:10: warning: set[1].axial: the readings change from zone to zone "
                  "1000.93 times as much as those of a paraboloid of radius 2438.4 mm in this "
                  "test: were they typed in micrometres? Write them in mm\r\n",
                  0},
        SlipSheet{"RocThatTheReadingsDeny",
                  [] {
                    // Only the stated roc is changed; the set still holds the mirror of 2438.4 mm.
                    // The readings must be absolute for this slip, because distances from the
                    // mirror show the radius by themselves and can contradict the sheet.
                    ExactSheet sheet = EightInchSheet();
                    sheet.inches = false;
                    sheet.relative = false;
                    sheet.roc = 2700.0L;
                    return ExactSheetText(sheet);
                  },
                  false,
                  "m.toml:5: warning: roc: 2700 mm is not the radius of curvature the readings "
                  "show, 2438.4 mm (absolute readings are distances from the mirror): check roc, "
                  "or write readings = \"relative\" for readings from a micrometer's zero\r\n",
                  0},
        SlipSheet{"MicrometerReadingsAsDistances",
                  [] { return Replaced(EightInch(), "readings = \"relative\"\n", ""); }, false,
                  "m.toml:10: warning: set[1].axial: reading 0.2527 in is less than the mirror's "
                  "diameter, so it is no distance from the mirror (readings = \"absolute\", the "
                  "default): readings from a micrometer's zero are relative; write readings = "
                  "\"relative\" with the tape's roc, which places them\r\n",
                  0},
        SlipSheet{
            "RocInMillimetres",
            [] { return Replaced(EightInch(), "roc = 96\n", "roc = 2438.4\n"); }, false,
            "m.toml:6: warning: roc: 2438.4 in makes this 8 in mirror f/152.4, which no telescope "
            "mirror is: was roc written in mm? Write it in inches as every length of the sheet (96 "
            "in, f/6.0)\r\n",
            0},
        SlipSheet{
            "ThousandthsOfAnInch",
            [] {
              // One decimal is enough to keep all the digits: 0.2527 in becomes 252.7 thousandths.
              return MapAxial(
                  EightInch(), [](ExtReal x) { return x * 1000.0L; }, 1);
            },
            false,
            "m.toml:11: warning: set[1].axial: the readings change from zone to zone 1000.98 times "
            "as "
            "much as those of a paraboloid of radius 2438.4 mm in this test: were they typed in "
            "thousandths of an inch? Write 81.5 thousandths as 0.0815\r\n",
            0},
        SlipSheet{"ScaleTheOtherWay",
                  [] {
                    // Subtracting from 1 turns 0.2527 into 0.7473. The steps between zones keep
                    // their size and change sign, which gives the ratio of -1.00 in the remark.
                    return MapAxial(
                        EightInch(), [](ExtReal x) { return 1.0L - x; }, 4);
                  },
                  false,
                  "m.toml:11: warning: set[1].axial: the readings shrink from zone to zone where "
                  "those of a "
                  "paraboloid of radius 2438.4 mm grow (-1.00 times them in this test): the scale "
                  "runs the "
                  "other way; the scale grows towards the mirror: write scale = \"decreasing\"\r\n",
                  0},
        SlipSheet{
            "DecimalComma", [] { return Replaced(EightInch(), "axial = [0.2", "axial = [0,2"); },
            false,
            "m.toml:11: error: set[1].axial: 8 readings for 7 zones; is 0,2527 one number with a "
            "decimal comma? TOML reads it as the two numbers 0 and 2527: write 0.2527\r\n",
            1},
        SlipSheet{"HoleOverTheFirstEdge",
                  [] { return Replaced(EightInch(), "edges = [", "hole = 3\nedges = ["); }, false,

                  "m.toml:8: error: hole: the hole 3 (radius 1.5) covers the mask's first opening, "
                  "edges 0 "
                  "to 1.2: hole is a diameter, and the edges start at its radius or outside it\r\n",
                  1},
        SlipSheet{
            "EdgesAsDiameters",
            [] {
              // Each edge is doubled, so the eighth becomes 8 against a mirror radius of 4. The
              // pattern must spell the numbers as the sheet does, 4 and not 4.0.
              return Replaced(EightInch(), "edges = [0, 1.2, 1.9, 2.5, 2.95, 3.35, 3.7, 4]",
                              "edges = [0, 2.4, 3.8, 5, 5.9, 6.7, 7.4, 8]");
            },
            false,
            "m.toml:8: error: edges: edge 8 lies beyond the mirror's edge, whose radius is 4 (half "
            "the diameter 8); were diameters written instead of radii?\r\n",
            1},
        SlipSheet{"MaskFrom2InchesWithoutAHole",
                  [] {
                    // Six edges from 2 in outwards with no hole given. The remark suggests hole =
                    // 4 because a hole is stated as a diameter, twice the first edge.
                    ExactSheet sheet = EightInchSheet();
                    sheet.edges = {2.0L * kInch,  2.5L * kInch, 2.95L * kInch,
                                   3.35L * kInch, 3.7L * kInch, 4.0L * kInch};
                    return ExactSheetText(sheet);
                  },
                  false,
                  "m.toml:8: note: edges: the first edge 2 is above 0 and the sheet gives no hole, "
                  "so the "
                  "centre inside it was not measured and its profile is the fit's extrapolation "
                  "(give hole "
                  "= 4 if the mirror has a hole or a diagonal's shadow there)\r\n",
                  0},
        SlipSheet{"ClassicMovingSourceDeclaredFixed",
                  [] {
                    // The same 8 inch f/6 mirror in millimetres. The file is made for a moving
                    // source, which is a 0 on the source line, and that line is then changed to
                    // 2438.4, a fixed source at the centre of curvature. The classic file has \r\n
                    // line ends, so the pattern includes them.
                    MirrorShape m;
                    m.outerRadius = 101.6L;
                    m.vertexRadius = 2438.4L;
                    m.conicConstant = -1.0L;
                    const std::vector<ExtReal> zones = {20.0L, 45.0L, 70.0L, 95.0L};
                    return Replaced(MeasurementFileText(m, TestKind::foucault, 0.0L, "f/6", zones),
                                    "Foucault test\r\n0\r\n", "Foucault test\r\n2438.4\r\n");
                  },
                  true,
                  "m.txt:4: warning: these readings look like a moving-source test: they are 1.00 "
                  "times the "
                  "moving-source readings of a paraboloid of radius 2438 mm but 0.50 times the "
                  "fixed-source ones, and the file says fixed; if the source moved with the "
                  "knife-edge, write 0 on the source line\r\n",
                  0},
        SlipSheet{
            "ClassicReadingsBeyondReduction",
            [] {
              // The fixed-source example with its readings spread ten
              // thousand times: the reduction would fault.
              return MapAxialReadings(
                  ReadFileBytes(kExamples / "foucault-fixed.txt"),
                  [](ExtReal x) { return 2000.08972L + 10000.0L * (x - 2000.08972L); });
            },
            true,
            "m.txt:6: warning: the readings change from zone to zone 582.49 times as much as those "
            "of "
            "a paraboloid of radius 3652.6 mm in this test: were they typed in micrometres? "
            "Write them in mm\r\n"
            "m.txt: error: these readings cannot be reduced as they stand; correct the slip the "
            "warning above names\r\n",
            1, "Input error:  readings that cannot be reduced.\r\n"}),
    [](const ::testing::TestParamInfo<SlipSheet>& p) { return std::string(p.param.name); });

// The text after `label` up to the end of its line.
std::string After(const std::string& text, const std::string& label) {
  // Takes the last occurrence, so when the output repeats a label the final figure is the one
  // returned. A label that does not occur gives an empty string.
  const std::size_t at = text.rfind(label);
  if (at == std::string::npos) return "";
  const std::size_t start = at + label.size();
  // Output lines end in \r\n, so stopping at \r leaves out both characters. If no \r follows, the
  // count is huge and substr stops at the end of the text.
  return text.substr(start, text.find('\r', start) - start);
}

// Runs the text as m.toml in batch mode, with the options placed between --batch and the file
// name: {"--repeatability", "0.01"} gives --batch --repeatability 0.01 m.toml. The options are
// taken by value because the list is extended here. Callers that use one directory for several
// runs rely on Write replacing the earlier sheet.
ProgramRun RunSheet(const ScratchDirectory& dir, const std::string& text,
                    std::vector<std::string> options = {}) {
  dir.Write("m.toml", text);
  options.insert(options.begin(), "--batch");
  options.push_back("m.toml");
  return RunProgram(ZonalBinary(), options, dir.path());
}

// A zone missed in one set ("nan", or an empty slot "") is combined from the
// other set alone: for exact readings the figures are those of the full sheet.
TEST(MissedReadingTest, IsCombinedFromTheOtherSets) {
  // Two sets are needed, so that a zone left out of one still has a reading in the other.
  const std::string full = ExactSheetText(EightInchSheet("moving", 2));
  ScratchDirectory dir;
  const ProgramRun whole = RunSheet(dir, full);
  // The full sheet is the yardstick for both slots, so nothing below means anything unless this
  // run succeeds.
  ASSERT_EQ(whole.exitStatus, 0) << whole.err;
  // The last axial line is that of the second set; the first set stays whole.
  const std::size_t second = full.rfind("axial = [");
  for (const char* slot : {"nan", "\"\""}) {
    SCOPED_TRACE(slot);
    // Starts again from the full sheet, so that the second slot is not put into a text that
    // already lacks a reading.
    std::string text = full;
    const std::size_t comma = text.find(',', text.find(',', second) + 1);  // after zone 2
    const std::size_t next = text.find(',', comma + 1);                    // after zone 3
    // The replacement starts two characters after the comma, past the comma and the space, and
    // ends before the next comma. With commas at 20 and 28 it covers the six characters from 22 to
    // 27, a reading such as 0.1234.
    text.replace(comma + 2, next - comma - 2, slot);
    const ProgramRun run = RunSheet(dir, text);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    // The figures are compared as printed. They can agree because both sets are computed from one
    // mirror and differ only in their zero.
    EXPECT_EQ(After(run.out, "deformation b = "), After(whole.out, "deformation b = "));
    EXPECT_EQ(After(run.out, "parabola = "), After(whole.out, "parabola = "));
  }
}

TEST(MissedReadingTest, AZoneReadInNoSetIsAnError) {
  ScratchDirectory dir;
  std::string text = EightInch();
  // 9 is the length of "axial = [", so this is where the first reading begins. The sheet has one
  // set, so taking that reading out leaves zone 1 with none at all.
  const std::size_t first = text.find("axial = [") + 9;
  text.replace(first, text.find(',', first) - first, "nan");
  const ProgramRun run = RunSheet(dir, text);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err,
            "m.toml:11: error: set[1].axial: zone 1 has a reading in no set; a zone may be left "
            "out of some sets only\r\n");
}

// A published 15.95 inch f/4.5 mirror whose mask's outer edge, 7.98 in, lies
// 0.127 mm past the glass: taken as the edge, with a note, and reduced.
TEST(PublishedSheetTest, OuterEdgeJustPastTheGlassIsTakenAsTheEdge) {
  // Half of 15.95 in is 7.975 in, and the last edge is 7.98 in: 0.005 in too far, which is the
  // 0.127 mm of the note.
  MirrorShape mirror;
  mirror.vertexRadius = 144.0L * kInch;
  mirror.conicConstant = -1.0L;
  ExactSheet sheet;
  sheet.title = "15.95 inch f/4.5";
  sheet.inches = true;
  sheet.diameter = 15.95L * kInch;
  sheet.roc = mirror.vertexRadius;
  sheet.relative = true;
  for (ExtReal e : {0.0L, 2.5L, 3.6L, 4.5L, 5.2L, 5.85L, 6.4L, 6.95L, 7.45L, 7.98L}) {
    sheet.edges.push_back(e * kInch);
  }
  // The zero lies 0.2 in short of the centre of curvature at 144 in.
  sheet.sets = {{"", mirror, 143.8L * kInch, {}}};
  sheet.decimals = 4;
  ScratchDirectory dir;
  const ProgramRun run = RunSheet(dir, ExactSheetText(sheet));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err,
            "m.toml:8: note: edges: the outer edge 7.98 lies 0.127 mm beyond the mirror's edge, "
            "within the 1 mm a zone may; it is taken as the edge, 7.975\r\n");
  // stold throws on an empty string, so a report without this label also fails the test.
  const ExtReal b = std::stold(After(run.out, "deformation b = "));
  // A paraboloid has b = -1. The tolerance leaves room for readings rounded to four decimals of an
  // inch and for the outer edge being moved in to 7.975.
  EXPECT_LE(std::fabs(b + 1.0L), 0.02L) << b;
}

// A usage error has an exit status of its own, 2, and leaves standard output empty. The one-set
// run at the end shows that it is the number of sets, not the option or its value, that is
// refused.
TEST(RepeatabilityOptionTest, IsAUsageErrorWithSeveralSets) {
  ScratchDirectory dir;
  const ProgramRun run =
      RunSheet(dir, ExactSheetText(EightInchSheet("moving", 2)), {"--repeatability", "0.01"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "zonal: error: --repeatability is for a measurement of one reading set, and m.toml "
            "has 2, whose own scatter gives the confidence statement; leave out --repeatability "
            "(see zonal --help)\r\n");
  const ProgramRun one = RunSheet(dir, EightInch(), {"--repeatability", "0.01"});
  EXPECT_EQ(one.exitStatus, 0);
  // With one set the option is accepted and the report has its confidence section.
  EXPECT_NE(one.out.find("How sure"), std::string::npos);
}

// Lengths in inches become the decimals they stand for: 144.06 in is 3659.124
// mm and 15.95 in 405.13 mm, which --classic prints so.
TEST(ClassicOptionTest, PrintsInchLengthsAsTheirDecimalsInMillimetres) {
  // The sheet is written by hand so that its decimals are fixed. The output is compared character
  // by character, so a product that came out as 3659.1239999 instead of 144.06 x 25.4 = 3659.124
  // would fail.
  ScratchDirectory dir;
  dir.Write("m.toml",
            "title = \"t\"\nunits = \"in\"\ndiameter = 15.95\ntest = \"foucault\"\n"
            "source = \"fixed\"\nroc = 144.06\nradii = [2.5, 5, 7.5]\n[[set]]\n"
            "axial = [144.0625, 144.08, 144.13]\n");
  // Calls RunProgram directly, because RunSheet would add --batch.
  const ProgramRun run = RunProgram(ZonalBinary(), {"--classic", "m.toml"}, dir.path());
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out,
            "t\r\n405.13 0\r\nFoucault\r\n3659.124\r\nradius axial\r\n63.5 3659.1875\r\n"
            "127 3659.632\r\n190.5 3660.902\r\n");
}

// --- Silence over mirrors read as they should be ------------------------------

// Every bundled example, and the hyperboloid also against its own conic.
TEST(FalseAlarmTest, NoBundledExampleGetsARemark) {
  int examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    const std::string name = entry.path().filename().string();
    // Files of other kinds in the directory are neither run nor counted.
    if (entry.path().extension() != ".txt" && entry.path().extension() != ".toml") continue;
    ++examples;
    std::vector<std::vector<std::string>> runs = {{"--batch", name}};
    if (name == "foucault-hyperboloid.txt") {
      runs.push_back({"--batch", "--target-conic", "-1.2", name});
    }
    for (const std::vector<std::string>& arguments : runs) {
      // The second argument is the file name in the plain run and --target-conic in the other,
      // which tells the two runs apart in a failure message.
      SCOPED_TRACE(arguments[1] + " " + name);
      ScratchDirectory dir;
      dir.Write(name, ReadFileBytes(entry.path()));
      const ProgramRun run = RunProgram(ZonalBinary(), arguments, dir.path());
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.err, "");
    }
  }
  // Guards against passing with nothing tested, as when the directory holds no examples or the
  // extensions change.
  EXPECT_GE(examples, 16);
}

// The exact mirrors of the test helpers, with the target conic each is
// figured to (nullptr: the paraboloid's).
struct HelperMirror {
  const char* name;
  MirrorShape mirror;
  // Handed to --target-conic as text; for nullptr the option is left out.
  const char* target;
  // A mirror halfway to the paraboloid read with a fixed source gives the
  // readings of a paraboloid read with a moving one: the remark then names
  // what it looks like, so such a mirror is read here with a moving source only.
  bool movingOnly;
};

MirrorShape Conic(ExtReal diameter, ExtReal focalRatio, ExtReal k) {
  MirrorShape m;
  m.outerRadius = diameter / 2.0L;
  m.vertexRadius = 2.0L * focalRatio * diameter;
  m.conicConstant = k;
  return m;
}

// The test parameters are positions in this table, and the names become part of the test names.
// The ellipsoid with k = -0.5 is the mirror halfway to the paraboloid: a fixed source doubles its
// half-size differences, 2 x 0.5 = 1, to those of a paraboloid read with a moving source.
const HelperMirror kHelperMirrors[] = {
    {"RingedParaboloid", RingedParaboloidExampleMirror(false), nullptr, false},
    {"RingedParaboloidWithHole", RingedParaboloidExampleMirror(true), nullptr, false},
    {"HyperboloidAgainstItself", HyperboloidExampleMirror(), "-1.2", false},
    {"HyperboloidAgainstTheParaboloid", HyperboloidExampleMirror(), nullptr, false},
    {"EightInchParaboloid", Conic(203.2L, 6.0L, -1.0L), nullptr, false},
    {"EightInchSphere", Conic(203.2L, 6.0L, 0.0L), nullptr, false},
    {"EightInchEllipsoid", Conic(203.2L, 6.0L, -0.5L), nullptr, true},
    {"EightInchHyperboloid", Conic(203.2L, 6.0L, -1.6L), nullptr, false}};

struct ReadSetting {
  const char* name;
  TestKind kind;
  ExtReal sourceAtRadii;  // a fixed source at this many vertex radii, 0 for a moving one
};

// The last setting puts the source at three radii, which neither "moving" nor "fixed" describes,
// so the source has to be given by its distance.
const ReadSetting kReadSettings[] = {
    {"MovingFoucault", TestKind::foucault, 0.0L},  {"FixedFoucault", TestKind::foucault, 1.0L},
    {"MovingCaustic", TestKind::caustic, 0.0L},    {"FixedCaustic", TestKind::caustic, 1.0L},
    {"MovingPoorMan", TestKind::poorMan, 0.0L},    {"FixedPoorMan", TestKind::poorMan, 1.0L},
    {"FarFixedFoucault", TestKind::foucault, 3.0L}};

// The values serve as numbers: the test casts the third parameter to a Form and the same number
// picks the name from kFormNames. The two lists must keep the same order, and the loop in
// HelperCases must cover as many forms as there are.
enum class Form { classicFile, absoluteSheet, relativeInchSheet };
const char* const kFormNames[] = {"ClassicFile", "AbsoluteSheet", "RelativeInchSheetDecreasing"};

// Returns the file's text and sets name to match its format, so the caller must write the file
// under that name.
std::string FileOf(const MirrorShape& m, const ReadSetting& t, Form form, std::string& name) {
  // A moving source stays 0 after the multiplication, which is how the classic file states it.
  const ExtReal source = t.sourceAtRadii * m.vertexRadius;
  if (form == Form::classicFile) {
    name = "m.txt";
    return MeasurementFileText(m, t.kind, source, "exact", NineZones(m), 6);
  }
  name = "m.toml";
  ExactSheet sheet;
  sheet.diameter = 2.0L * m.outerRadius;
  sheet.hole = 2.0L * m.innerRadius;
  sheet.kind = t.kind;
  // Comparing for equality is exact here because the values are the literals of kReadSettings. At
  // three radii the word stays empty and the distance on the next line carries the setting.
  sheet.source = t.sourceAtRadii == 0.0L ? "moving" : t.sourceAtRadii == 1.0L ? "fixed" : "";
  sheet.sourceDistance = source;
  sheet.roc = m.vertexRadius;
  if (form == Form::absoluteSheet) {
    // This form gives the zones by their radii, the other by the edges of a mask, so both ways of
    // describing zones are covered.
    sheet.radii = NineZones(m);
  } else {
    // A mask of seven equal-area openings from the hole, read in inches from
    // a micrometer whose numbers grow towards the mirror.
    sheet.inches = true;
    sheet.relative = true;
    sheet.decreasing = true;
    sheet.decimals = 5;
    const ExtReal b = m.innerRadius;
    const ExtReal a = m.outerRadius;
    for (int k = 0; k <= 7; ++k) {
      // Equal areas mean equal steps in the square of the radius. k = 0 gives the hole's radius
      // and k = 7 the mirror's. For a radius of 101.6 mm without a hole the first edges are 0,
      // 38.4 and 54.3 mm.
      sheet.edges.push_back(std::sqrt(b * b + ExtReal(k) * (a * a - b * b) / 7.0L));
    }
  }
  // The zero lies 40 mm beyond the centre of curvature, on the far side from the mirror, since the
  // numbers of the decreasing scale grow towards the mirror.
  sheet.sets = {{"", m, m.vertexRadius + 40.0L, {}}};
  return ExactSheetText(sheet);
}

// The three numbers are positions in kHelperMirrors and kReadSettings and the value of a Form, in
// that order.
class HelperMirrorTest : public ::testing::TestWithParam<std::tuple<int, int, int>> {};

TEST_P(HelperMirrorTest, GetsNoRemark) {
  const HelperMirror& h = kHelperMirrors[std::get<0>(GetParam())];
  const ReadSetting& t = kReadSettings[std::get<1>(GetParam())];
  std::string name;
  const std::string file = FileOf(h.mirror, t, Form(std::get<2>(GetParam())), name);
  ScratchDirectory dir;
  dir.Write(name, file);
  std::vector<std::string> arguments = {"--batch"};
  // The option and its value go before the file name, which comes last.
  if (h.target != nullptr) arguments.insert(arguments.end(), {"--target-conic", h.target});
  arguments.push_back(name);
  const ProgramRun run = RunProgram(ZonalBinary(), arguments, dir.path());
  EXPECT_EQ(run.exitStatus, 0) << run.out;
  // Prints the generated file on failure, since it exists only in the scratch directory.
  EXPECT_EQ(run.err, "") << file;
}

// Every mirror in every setting and form, but the mirror halfway to the
// paraboloid with a moving source only.
std::vector<std::tuple<int, int, int>> HelperCases() {
  // Seven mirrors in seven settings and three forms make 147 cases, and the halfway mirror in its
  // three moving settings adds 9, so 156 in all.
  std::vector<std::tuple<int, int, int>> cases;
  for (int m = 0; m < int(std::size(kHelperMirrors)); ++m) {
    for (int t = 0; t < int(std::size(kReadSettings)); ++t) {
      // Any distance above 0 is a fixed source, so this also drops the far one at three radii.
      if (kHelperMirrors[m].movingOnly && kReadSettings[t].sourceAtRadii > 0.0L) continue;
      for (int f = 0; f < 3; ++f) cases.emplace_back(m, t, f);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryMode, HelperMirrorTest, ::testing::ValuesIn(HelperCases()),
                         [](const ::testing::TestParamInfo<std::tuple<int, int, int>>& p) {
                           // Builds names such as EightInchSphere_MovingCaustic_ClassicFile. They
                           // are unique as long as the names within each table are, which
                           // GoogleTest requires.
                           return std::string(kHelperMirrors[std::get<0>(p.param)].name) + "_" +
                                  kReadSettings[std::get<1>(p.param)].name + "_" +
                                  kFormNames[std::get<2>(p.param)];
                         });

}  // namespace

// Whole-program runs over measurement files: the echo while reading, the
// messages for bad input, exit status, and that bad input leaves the plot
// file alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

// Ends every line with CR LF, the last one included, so an empty string in the list becomes a bare
// CR LF, an empty line of the file. {"F", "", "0"} gives "F\r\n\r\n0\r\n". Cases that need other
// line ends write their bytes out by hand.
std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

const std::string kExample =
    Lines({"8 inch f/6, second test", "203.2 50", "Foucault", "0", "radius reading", "20 2438.482",
           "45 2438.815", "70 2439.405", "95 2440.251"});

// Header lines of a Foucault file with a moving source, up to the heading.
std::string Header(const std::string& parameterLine = "203.2 50") {
  return Lines({"8 inch f/6", parameterLine, "F", "0", "radius reading"});
}

const std::string kEchoTitle = "\r\n8 inch f/6\r\n";
// The echo of a file from Header() whose fault lies in the zones or their number. The test line
// names the kind of source as well, so it appears only once the source line has been read. Built
// from kEchoTitle, which must stay defined above it, as globals of one file are initialized in
// order.
const std::string kEchoAll = kEchoTitle + "Moving-source Foucault\r\n";

// --- Good files --------------------------------------------------------------
// Reading is the first phase of a run; what follows it (fits, plot file,
// summary) is checked by the tests of those phases. A good file is therefore
// judged by the first three lines of standard output and the exit status here,
// in this one place.
constexpr int kGoodRunExitStatus = 0;

// Standard output is compared only as far as the echo reaches, while standard error must match as
// a whole, so an unexpected warning fails the case. The checks are all EXPECT, so one failure does
// not hide the others.
void ExpectGoodRunEchoes(const ProgramRun& run, const std::string& echo, const std::string& err) {
  // Output shorter than the echo is no special case: substr then returns all there is, and the
  // comparison fails showing it.
  EXPECT_EQ(run.out.substr(0, echo.size()), echo);
  EXPECT_EQ(run.err, err);
  EXPECT_EQ(run.exitStatus, kGoodRunExitStatus);
}

struct GoodCase {
  // Becomes the last part of the test's name, for which GoogleTest takes only letters, digits and
  // underscores, and which must not occur twice in the suite.
  const char* name;
  // Written to disk as it stands, so each case decides on its own line ends, CR LF or LF alone.
  std::string file;
  std::string echo;      // the first three lines of standard output
  // A case that leaves this out demands an empty standard error. Text given here needs its
  // "mirror.txt:" prefix and every CR LF, unlike BadCase::err.
  std::string err = "";  // standard error: the plausibility warnings of a made-up mirror
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodCase. Without it a failure would show the raw bytes of the struct instead of the case name.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

class GoodFileTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodFileTest, EchoesAnEmptyLineTheTitleAndTheTestLine) {
  ScratchDirectory dir;
  dir.Write("mirror.txt", GetParam().file);
  // The two line ends on standard input answer the two waits for Enter of a run that gets through.
  // The file is named without a directory because the expected warnings begin with exactly
  // "mirror.txt:".
  ProgramRun run = RunProgram(ZonalBinary(), {"mirror.txt"}, dir.path(), "\n\n");
  ExpectGoodRunEchoes(run, GetParam().echo, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Files, GoodFileTest,
    ::testing::Values(
        GoodCase{"MovingSourceFoucault", kExample,
                 "\r\n8 inch f/6, second test\r\nMoving-source Foucault\r\n"},
        GoodCase{
            "FixedSourceCaustic",
            Lines({"caustic run", "203.2", "c", "2500.5", "r z y", "20 2438.6 -0.03",
                   "45 2439.1 -0.3", "70 2440.3 -1.1", "95 2442.0 -2.8"}),
            "\r\ncaustic run\r\nFixed-source caustic\r\n",
            // Invented readings, which no mirror would give: the results say so.
            "mirror.txt: warning: the conic constant b = 18.96 is well above 0 (a surface flatter "
            "than a sphere towards the edge) and the P-V wavefront error of 16.23 waves misses "
            "the 1/4 wave goal: the scale of the readings may run the wrong way; readings "
            "must grow away from the mirror\r\n"
            "mirror.txt: warning: the wavefront error is 16.2 waves P-V and 4.8 waves RMS; "
            "past one wave RMS the Strehl ratio, the wave fractions and the far field mean "
            "little. A sphere or an early figure can be this far from the parabola; "
            "otherwise check the readings\r\n"},
        GoodCase{"PoorMansCausticWithLfOnly",
                 "pmc\n203.2 50\npoor man\n0\nr z\n20 2438.5\n45 2438.9\n70 2439.5\n95 2440.4\n",
                 "\r\npmc\r\nMoving-source poor-man\r\n"},
        GoodCase{"TitleCutTo255Characters",
                 std::string(300, 'T') + "\r\n" + kExample.substr(kExample.find("203.2")),
                 "\r\n" + std::string(255, 'T') + "\r\nMoving-source Foucault\r\n"},
        GoodCase{"CtrlZAfterTheLastZone",
                 kExample + "\x1a"
                            "garbage\r\n",
                 "\r\n8 inch f/6, second test\r\nMoving-source Foucault\r\n"}),
    [](const ::testing::TestParamInfo<GoodCase>& p) { return std::string(p.param.name); });

// --- Bad files ---------------------------------------------------------------

struct BadCase {
  const char* name;
  std::string file;
  // Compared whole, so nothing may follow the message. A bad token is quoted here with its bytes
  // unchanged, control characters too.
  std::string out;  // all of standard output
  // Begins with the number of the faulty line, counted from 1. Control characters are spelled out:
  // the byte 0x01 that standard output repeats raw appears here as the four characters \x01.
  std::string err;  // the remark that says where and why, without "mirror.txt:" and CR LF
  // 1 for every fault except a source line that is not a number, which gives 106, the number in
  // its "Runtime error" message.
  int exitStatus;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadFileTest : public ::testing::TestWithParam<BadCase> {};

// Runs each file twice, in separate directories, because leaving the plot file alone means two
// things: none is created, and one already there keeps its contents. Each block has its own trace,
// so a failure tells which run it came from.
TEST_P(BadFileTest, PrintsItsMessageAfterTheEchoAndWritesNoPlotFile) {
  {
    SCOPED_TRACE("no plot file before");
    ScratchDirectory dir;
    dir.Write("mirror.txt", GetParam().file);
    ProgramRun run = RunProgram(ZonalBinary(), {"mirror.txt"}, dir.path(), "\n\n");
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, "mirror.txt:" + GetParam().err + "\r\n");
    EXPECT_EQ(run.exitStatus, GetParam().exitStatus);
    EXPECT_FALSE(dir.Exists("MIRROR.GGP"));
  }
  {
    SCOPED_TRACE("an earlier plot file");
    ScratchDirectory dir;
    dir.Write("mirror.txt", GetParam().file);
    // Text that no plot would contain, so overwriting, emptying or adding to the file all show in
    // the comparison below.
    dir.Write("MIRROR.GGP", "earlier run\r\n");
    ProgramRun run = RunProgram(ZonalBinary(), {"mirror.txt"}, dir.path(), "\n\n");
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.exitStatus, GetParam().exitStatus);
    EXPECT_EQ(dir.Read("MIRROR.GGP"), "earlier run\r\n");
  }
}

std::string ManyZones(int count) {
  std::string zones;
  for (int i = 1; i <= count; ++i) zones += std::to_string(i) + " 2438.5\r\n";
  return zones;
}

const std::string kOnlyTests = "Only tests: Foucault, Caustic, \"Poor man's caustic\"\r\n";
// One text for several faults: a radius equal to or below the one before, a first radius of 0, and
// an empty line among or after the zones. Only the remark on standard error tells them apart.
const std::string kRepeated = "Input error:  repeated zone radius or wrong order.\r\n";
const std::string kTooFew = "Need at least 2 measurements, more is merrier.\r\n";

const std::string kTests = "F (Foucault), C (caustic) or P (poor man's caustic)";
// For tests with two numbers per zone. The caustic case spells out its own ending, since its zone
// lines hold a lateral reading too.
const std::string kZoneLine =
    "every line after line 5 is a zone line with the zone radius and the axial reading";

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(
        BadCase{"EmptyFile", "", "\r\n\r\n" + kOnlyTests,
                "1: error: the file ends before line 3, which names the test: " + kTests, 1},
        BadCase{"UnknownTest", Lines({"8 inch f/6", "203.2", "Ronchi", "0", "h", "10 1", "20 2"}),
                kEchoTitle + kOnlyTests,
                "3: error: line 3 begins with \"Ronchi\"; the tests are " + kTests +
                    ", named by the first letter",
                1},
        BadCase{"TestLineWithALeadingBlank",
                Lines({"8 inch f/6", "203.2", " Foucault", "0", "h", "10 1", "20 2"}),
                kEchoTitle + kOnlyTests,
                "3: error: line 3 begins with a blank; the test letter must be its first "
                "character: " +
                    kTests,
                1},
        BadCase{"BadDiameter", Header("203,2") + "10 1\r\n20 2\r\n",
                kEchoTitle + "Bad REAL input:  \"203,2\"\r\n",
                "2: error: \"203,2\" has a decimal comma; write a point: 203.2; line 2 holds the "
                "mirror diameter in mm, then optionally the diameter of the central hole",
                1},
        BadCase{"WordAfterSpaceAndTab", Header("203.2 \tobstruction") + "10 1\r\n20 2\r\n",
                kEchoTitle + "Bad REAL input:  \"obstruction\"\r\n",
                "2: error: \"obstruction\" is not a number; after the mirror diameter, line 2 "
                "holds the diameter of the central hole in mm, or nothing",
                1},
        BadCase{"BadZoneReading", Header() + "10 1\r\n20 2.4.1\r\n",
                kEchoAll + "Bad REAL input:  \"2.4.1\"\r\n",
                "7: error: \"2.4.1\" is not a number; " + kZoneLine, 1},
        BadCase{"ControlCharacterInAToken", Header() + "10 1\r\n20 2\x01\r\n",
                kEchoAll + "Bad REAL input:  \"2\x01\"\r\n",
                "7: error: \"2\\x01\" is not a number; " + kZoneLine, 1},
        BadCase{"CausticWithTwoTrailingBlanks",
                Lines({"8 inch f/6", "203.2", "C", "0", "h", "10 1 0", "20 2  "}),
                "\r\n8 inch f/6\r\nMoving-source caustic\r\nBad REAL input:  \"\"\r\n",
                "7: error: only blanks where a number should be; every line after line 5 is a "
                "zone line with the zone radius, the axial and the lateral reading",
                1},
        BadCase{"UnorderedRadii", Header() + "10 1\r\n20 2\r\n15 3\r\n", kEchoAll + kRepeated,
                "8: error: zone radius 15 is not above the 20 of line 7; zone radii must "
                "increase from line to line (one line per zone, in order from the centre out)",
                1},
        BadCase{"ZeroFirstRadius", Header() + "0 1\r\n20 2\r\n", kEchoAll + kRepeated,
                "6: error: the first zone radius, 0, is not above 0; zone radii start above 0 "
                "and increase from line to line",
                1},
        BadCase{"TrailingEmptyLine", Header() + "10 1\r\n20 2\r\n\r\n", kEchoAll + kRepeated,
                "8: error: an empty line after the last zone; every line after line 5 is a zone "
                "line, so delete the empty lines at the end of the file",
                1},
        BadCase{"EndsAfterTheHeading", Header(), kEchoAll + kTooFew,
                "5: error: no zone line follows line 5; at least 2 zones are needed, one line "
                "each with the zone radius and the axial reading",
                1},
        BadCase{"OneZone", Header() + "10 1\r\n", kEchoAll + kTooFew,
                "6: error: only one zone line follows line 5; at least 2 zones are needed, one "
                "line each with the zone radius and the axial reading",
                1},
        BadCase{"TooManyZones", Header("600 50") + ManyZones(1000),
                kEchoAll + "Input error:  more than 250 zones.\r\n",
                "256: error: a zone line past the 250th; at most 250 zones are read", 1},
        // The slips of a first file, each with what to do about it.
        BadCase{"DecimalCommaInAReading", Header() + "10 2438,5\r\n20 2439\r\n",
                kEchoAll + "Bad REAL input:  \"2438,5\"\r\n",
                "6: error: \"2438,5\" has a decimal comma; write a point: 2438.5; " + kZoneLine, 1},
        BadCase{"CommentLineAmongTheZones", Header() + "10 2438.5\r\n# second pass\r\n20 2439\r\n",
                kEchoAll + "Bad REAL input:  \"#\"\r\n",
                "7: error: \"#\" is not a number, and '#' does not start a comment in a "
                "measurement file; " +
                    kZoneLine,
                1},
        BadCase{"CommentInPlaceOfTheDiameters", Header("// 8 inch mirror") + "10 1\r\n20 2\r\n",
                kEchoTitle + "Bad REAL input:  \"//\"\r\n",
                "2: error: \"//\" is not a number, and '//' does not start a comment in a "
                "measurement file; line 2 holds the mirror diameter in mm, then optionally the "
                "diameter of the central hole",
                1},
        BadCase{"UnitAfterAReading", Header() + "10 2438.5mm\r\n20 2439\r\n",
                kEchoAll + "Bad REAL input:  \"2438.5mm\"\r\n",
                "6: error: \"2438.5mm\" has a unit after the number; write the number alone "
                "(2438.5), lengths are in mm; " +
                    kZoneLine,
                1},
        BadCase{"InchesAfterTheDiameter", Header("8in") + "10 1\r\n20 2\r\n",
                kEchoTitle + "Bad REAL input:  \"8in\"\r\n",
                "2: error: \"8in\" has a unit after the number; write the number alone (8), "
                "lengths are in mm: 1 in = 25.4 mm; line 2 holds the mirror diameter in mm, then "
                "optionally the diameter of the central hole",
                1},
        BadCase{"EmptyLineBetweenZones", Header() + "10 1\r\n\r\n20 2\r\n", kEchoAll + kRepeated,
                "7: error: an empty line among the zone lines; every line after line 5 is a zone "
                "line, so delete it",
                1},
        BadCase{"SeveralEmptyLinesAtTheEnd", Header() + "10 1\r\n20 2\r\n\n\r\r\n",
                kEchoAll + kRepeated,
                "8: error: an empty line after the last zone; every line after line 5 is a zone "
                "line, so delete the empty lines at the end of the file",
                1},
        BadCase{"EqualRadii", Header() + "10 1\r\n20 2\r\n20.0 3\r\n", kEchoAll + kRepeated,
                "8: error: zone radius 20.0 is not above the 20 of line 7; zone radii must "
                "increase from line to line (one line per zone, in order from the centre out)",
                1},
        BadCase{"TestLineMissing", Lines({"8 inch f/6", "203.2", "0", "h", "10 1", "20 2"}),
                kEchoTitle + kOnlyTests,
                "3: error: line 3 begins with the number \"0\" where the test is named; is a line "
                "missing above it? (line 1 the title, line 2 the diameters, line 3 the test: " +
                    kTests + ")",
                1},
        BadCase{"EmptyTestLine", Lines({"8 inch f/6", "203.2", "", "0", "h", "10 1", "20 2"}),
                kEchoTitle + kOnlyTests,
                "3: error: line 3 is empty; it names the test by its first letter: " + kTests, 1},
        BadCase{"EndsAfterTheDiameters", Lines({"8 inch f/6", "203.2"}), kEchoTitle + kOnlyTests,
                "3: error: the file ends before line 3, which names the test: " + kTests, 1},
        BadCase{"SourceAfterEmptyLinesWithADecimalComma",
                Lines({"8 inch f/6", "203.2", "F", "", "", "2500,5", "h", "10 1", "20 2"}),
                kEchoTitle + "Runtime error 106: invalid numeric format on the source line\r\n",
                "6: error: \"2500,5\" has a decimal comma; write a point: 2500.5; the source line "
                "holds 0 for a source that moves with the knife-edge, or the distance of the fixed "
                "source from the mirror in mm",
                106},
        BadCase{"SourceLineNotANumber",
                Lines({"8 inch f/6", "203.2", "F", "moving", "h", "10 1", "20 2"}),
                kEchoTitle + "Runtime error 106: invalid numeric format on the source line\r\n",
                "4: error: \"moving\" is not a number; the source line holds 0 for a source that "
                "moves with the knife-edge, or the distance of the fixed source from the mirror "
                "in mm",
                106}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

}  // namespace

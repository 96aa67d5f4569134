// The sheet reader: what a good sheet gives in millimetres, and the one line
// that every kind of bad sheet gets.
#include "input/sheet_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "input/sheet_error.h"
#include "input/zone_radius.h"
#include "numerics/numerics_test_support.h"
#include "runtime/fatal_message.h"
#include "support/run_program.h"
#include "support/sanitizer_build.h"

namespace {

// Ends every line with a newline, the last one too. Added() counts on this to start its text on a
// fresh line, and Changed() finds only lines that end in one.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A sheet in mm with two sets over three zones, absolute readings.
const std::string kAbsolute = Lines({
    "title = \"200 mm f/5\"",  // line 1
    "diameter = 200",          // 2
    "hole = 50",               // 3
    "test = \"foucault\"",     // 4
    "source = \"moving\"",     // 5
    "radii = [40, 70, 95]",    // 6
    "[[set]]",                 // 7
    "axial = [2000.4, 2001.225, 2002.25625]",
    "[[set]]",  // 9
    "label = \"second pass\"",
    "axial = [2000.5, 2001.3, 2002.3]",
});

MeasurementSheet Parse(const std::string& text) { return ParseSheet(text, "m.toml"); }

TEST(SheetReaderTest, ReadsAnAbsoluteSheetInMillimetres) {
  const MeasurementSheet sheet = Parse(kAbsolute);
  EXPECT_EQ(sheet.title, "200 mm f/5");
  // The sheet gives diameters and the struct holds radii: 200 becomes 100 here, and the hole of 50
  // becomes 25.
  EXPECT_EQ(sheet.outerRadius, 100.0L);
  EXPECT_EQ(sheet.innerRadius, 25.0L);
  EXPECT_EQ(sheet.testKind, TestKind::foucault);
  EXPECT_EQ(sheet.sourceMode, SourceMode::moving);
  // A moving source leaves 0 in the distance. A fixed source can't be confused with it, since
  // source = 0 is refused (case SourceAtZero).
  EXPECT_EQ(sheet.sourceDistance, 0.0L);
  EXPECT_FALSE(sheet.relative);
  ASSERT_EQ(sheet.zoneCount(), 3);
  // Zones, sets and readings are indexed from 1, so element 1 is the first value of its list:
  // zoneRadius[1] is 40 and zoneRadius[3] is 95.
  EXPECT_EQ(sheet.zoneRadius[1], 40.0L);
  EXPECT_EQ(sheet.zoneRadius[3], 95.0L);
  ASSERT_EQ(sheet.setCount(), 2);
  EXPECT_EQ(sheet.sets[1].label, "set 1");
  EXPECT_EQ(sheet.sets[2].label, "second pass");
  // Floating values keep the precision of their own digits, not a double's.
  EXPECT_EQ(sheet.sets[1].axial[2], 2001.225L);
  // The L suffix is needed in these comparisons: where long double is wider than double,
  // 2002.25625 without it would be rounded to double first and differ from the value read.
  EXPECT_EQ(sheet.sets[1].axial[3], 2002.25625L);
  EXPECT_EQ(sheet.sets[2].axial[1], 2000.5L);
  EXPECT_TRUE(sheet.sets[1].lateral.size() == 0);
}

// Every length of an inch sheet is 25.4 times its number, in extended
// precision; edges give zone radii by the rule, as cut (a zone may open inside
// the hole, which is often only a diagonal's shadow).
TEST(SheetReaderTest, ConvertsInchesAndTakesZoneRadiiFromMaskEdges) {
  // Four edges make three zones, each running from one edge to the next. The underscore in
  // 1_000.125 is a TOML digit separator, so the last reading is 1000.125 inches, or 25403.175 mm.
  const MeasurementSheet sheet = Parse(Lines(
      {"title = \"8 inch\"", "units = \"in\"", "diameter = 8.0", "hole = 2", "test = \"caustic\"",
       "source = 48.5", "roc = 96.125", "readings = \"relative\"", "scale = \"decreasing\"",
       "edges = [0, 2, 3.5, 4]", "zone_radius = \"rms\"", "repeatability = 0.001", "[[set]]",
       "axial = [0.5, 0.25, 1_000.125]", "lateral = [-0.001, -0.002, -0.003]"}));
  // Each length is 25.4 times its decimal as written, rounded once: the
  // literals below are those products worked by hand.
  EXPECT_EQ(sheet.outerRadius, 203.2L * 0.5L);
  EXPECT_EQ(sheet.innerRadius, 50.8L * 0.5L);
  EXPECT_EQ(sheet.testKind, TestKind::caustic);
  EXPECT_EQ(sheet.sourceMode, SourceMode::fixed);
  EXPECT_EQ(sheet.sourceDistance, 1231.9L);
  EXPECT_EQ(sheet.roc, 2441.575L);
  EXPECT_TRUE(sheet.relative);
  EXPECT_TRUE(sheet.decreasing);
  EXPECT_EQ(sheet.repeatability, 0.0254L);
  ASSERT_EQ(sheet.zoneCount(), 3);
  // The helper gets the edges in mm: 0, 2, 3.5 and 4 inches are 0, 50.8, 88.9 and 101.6. The
  // comparison is exact, so a reader that applied the rule in inches and converted afterwards
  // could fail here in the last digit.
  EXPECT_EQ(sheet.zoneRadius[1], RmsZoneRadius(0.0L, 50.8L));
  EXPECT_EQ(sheet.zoneRadius[2], RmsZoneRadius(50.8L, 88.9L));
  EXPECT_EQ(sheet.zoneRadius[3], RmsZoneRadius(88.9L, 101.6L));
  EXPECT_EQ(sheet.sets[1].axial[1], 12.7L);
  EXPECT_EQ(sheet.sets[1].axial[3], 25403.175L);
  EXPECT_EQ(sheet.sets[1].lateral[2], -0.0508L);
}

TEST(SheetReaderTest, FixedSourceStandsAtTheRadiusOfCurvature) {
  const MeasurementSheet sheet =
      Parse(Lines({"title = \"t\"", "diameter = 200", "test = \"poorman\"", "source = \"fixed\"",
                   "roc = 2000.5", "edges = [0, 50, 100]", "[[set]]", "axial = [2000, 2001]"}));
  EXPECT_EQ(sheet.sourceMode, SourceMode::fixed);
  // The word "fixed" carries no number, so the distance is taken from roc; a sheet without roc is
  // refused (case FixedSourceWithoutRoc).
  EXPECT_EQ(sheet.sourceDistance, 2000.5L);
  // No zone_radius key is given here, so the edges 50 and 100 go through the Carlin rule, which
  // makes it the default.
  EXPECT_EQ(sheet.zoneRadius[2], CarlinZoneRadius(50.0L, 100.0L));
}

TEST(SheetReaderTest, KeepsTheFirst255CharactersOfTheTitle) {
  const std::string title(300, 'x');
  // substr(21) drops the first line of kAbsolute: 20 characters of title and the newline. With
  // both title lines the sheet would have a duplicate key. If that title is ever edited, the 21
  // here and in the later test of long titles must change too.
  const MeasurementSheet sheet = Parse("title = \"" + title + "\"\n" + kAbsolute.substr(21));
  EXPECT_EQ(sheet.title, std::string(255, 'x'));
}

TEST(SheetReaderTest, TellsSheetsByTheirFileName) {
  EXPECT_TRUE(IsSheetFileName("mirror.toml"));
  EXPECT_TRUE(IsSheetFileName("dir.d/.toml"));
  EXPECT_FALSE(IsSheetFileName("mirror.txt"));
  EXPECT_FALSE(IsSheetFileName("mirror.toml.txt"));
  EXPECT_FALSE(IsSheetFileName("toml"));
}

TEST(SheetReaderTest, MissingFileIsNotFound) {
  ScratchDirectory dir;
  const std::string path = (dir.path() / "absent.toml").string();
  try {
    // A path that can't be read as a sheet is reported as a FatalMessage, not a SheetError; it
    // repeats the path as given and has no line number.
    ReadSheet(path);
    ADD_FAILURE() << "no error";
  } catch (const FatalMessage& e) {
    EXPECT_EQ(e.line(), path + " not found.");
  }
  try {
    // A directory exists, so a check for existence alone would let it through; it must get the
    // same message as a missing file.
    ReadSheet(dir.path().string());
    ADD_FAILURE() << "no error for a directory";
  } catch (const FatalMessage& e) {
    EXPECT_EQ(e.line(), dir.path().string() + " not found.");
  }
}

TEST(SheetReaderTest, ReadsASheetFromItsFile) {
  ScratchDirectory dir;
  const MeasurementSheet sheet = ReadSheet(dir.Write("m.toml", kAbsolute).string());
  EXPECT_EQ(sheet.setCount(), 2);
}

struct BadSheet {
  const char* name;
  std::string text;
  std::string message;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// struct would be dumped as raw bytes, which hides the case that failed, as the tests themselves
// are numbered and not named.
void PrintTo(const BadSheet& c, std::ostream* os) { *os << c.name; }

// The good sheet above with one line replaced (line numbers from 1), or with
// lines added at its end.
std::string Changed(const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::string> lines;
  std::string rest = kAbsolute;
  for (std::size_t end; (end = rest.find('\n')) != std::string::npos; rest.erase(0, end + 1)) {
    lines.push_back(rest.substr(0, end));
  }
  for (const auto& [line, with] : changes) lines[std::size_t(line - 1)] = with;
  return Lines(lines);
}
std::string Replaced(int line, const std::string& with) { return Changed({{line, with}}); }
std::string Added(const std::string& lines) { return kAbsolute + lines; }

const std::string kSet = "[[set]]\naxial = [1, 2]\n";
const std::string kHead = "title = \"t\"\ndiameter = 200\ntest = \"foucault\"\n";

class BadSheetTest : public ::testing::TestWithParam<BadSheet> {};

// Compares the whole line and not a part of it, so a change of wording, key path or line number in
// the reader has to be made in the table as well. A sheet that is accepted must be recorded as a
// failure by hand, since a missing exception would otherwise pass unnoticed.
TEST_P(BadSheetTest, GetsOneLineNamingFileLineAndKey) {
  try {
    Parse(GetParam().text);
    ADD_FAILURE() << "sheet accepted";
  } catch (const SheetError& e) {
    EXPECT_EQ(e.line(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, BadSheetTest,
    ::testing::Values(
        BadSheet{"NotToml", Replaced(2, "diameter 200"),
                 "m.toml:2: error: missing key-value separator `=` (not valid TOML)"},
        BadSheet{"DuplicateKey", Replaced(3, "diameter = 201"),
                 "m.toml:3: error: value (\"diameter\") already exists. (not valid TOML)"},
        BadSheet{"UnknownKeyWithNearest", Replaced(3, "hoel = 50"),
                 "m.toml:3: error: hoel: unknown key; did you mean \"hole\"?"},
        BadSheet{"UnknownKeyInASet", Replaced(10, "lable = \"x\""),
                 "m.toml:10: error: set[2].lable: unknown key; did you mean \"label\"?"},
        BadSheet{"FirstUnknownKeyInSheetOrder", Replaced(6, "radius = [1]\nunit = \"mm\""),
                 "m.toml:6: error: radius: unknown key; did you mean \"radii\"?"},
        BadSheet{"MissingTitle", Replaced(1, ""), "m.toml: error: title: missing"},
        BadSheet{"MissingDiameter", Replaced(2, ""), "m.toml: error: diameter: missing"},
        BadSheet{"MissingTest", Replaced(4, ""), "m.toml: error: test: missing"},
        BadSheet{"MissingSource", Replaced(5, ""), "m.toml: error: source: missing"},
        BadSheet{"MissingZones", Replaced(6, ""),
                 "m.toml: error: radii: missing; give the zone radii or the mask edges"},
        BadSheet{"NoSet", kHead + "source = \"moving\"\nradii = [1, 2]\n",
                 "m.toml: error: set: missing; give at least one [[set]] of readings"},
        BadSheet{"SetNotTables", kHead + "source = \"moving\"\nradii = [1, 2]\nset = [1, 2]\n",
                 "m.toml:6: error: set: expected [[set]] tables, one per reading set"},
        BadSheet{"SetAxialMissing", Replaced(11, ""), "m.toml:9: error: set[2].axial: missing"},
        BadSheet{"NumberAsText", Replaced(2, "diameter = \"8 in\""),
                 "m.toml:2: error: diameter: expected a number, found text"},
        BadSheet{"TextAsNumber", Replaced(1, "title = 8"),
                 "m.toml:1: error: title: expected text, found a number"},
        BadSheet{"ListOfText", Replaced(6, "radii = [40, \"70\", 95]"),
                 "m.toml:6: error: radii: expected a number, found text"},
        BadSheet{"NotAList", Replaced(6, "radii = 40"),
                 "m.toml:6: error: radii: expected a list of numbers, found a number"},
        BadSheet{"NotFinite", Replaced(3, "hole = nan"),
                 "m.toml:3: error: hole: not a finite number"},
        BadSheet{"BeyondDoubleRange", Replaced(8, "axial = [1, 1e400, 3]"),
                 "m.toml:8: error: set[1].axial: out of range (beyond 1e15)"},
        BadSheet{"HugeInteger", Replaced(5, "source = 9000000000000000000"),
                 "m.toml:5: error: source: out of range (beyond 1e15)"},
        BadSheet{"UnknownTest", Replaced(4, "test = \"focault\""),
                 "m.toml:4: error: test: \"focault\" is not \"foucault\", \"caustic\" or "
                 "\"poorman\""},
        BadSheet{"UnknownUnits", Replaced(1, "title = \"t\"\nunits = \"inch\""),
                 "m.toml:2: error: units: \"inch\" is not \"mm\" or \"in\""},
        BadSheet{"SourceText", Replaced(5, "source = \"movable\""),
                 "m.toml:5: error: source: \"movable\" is not \"moving\" or \"fixed\""},
        BadSheet{"SourceKind", Replaced(5, "source = true"),
                 "m.toml:5: error: source: expected \"moving\", \"fixed\" or a number, found "
                 "true or false"},
        BadSheet{"SourceAtZero", Replaced(5, "source = 0"),
                 "m.toml:5: error: source: a fixed source stands in front of the mirror, above "
                 "0; write \"moving\" for a source that moves with the knife-edge"},
        BadSheet{"FixedSourceWithoutRoc", Replaced(5, "source = \"fixed\""),
                 "m.toml:5: error: roc: missing; source = \"fixed\" stands the source at roc"},
        BadSheet{"RelativeWithoutRoc", Replaced(5, "source = \"moving\"\nreadings = \"relative\""),
                 "m.toml:6: error: roc: missing; relative readings are placed by the radius of "
                 "curvature"},
        BadSheet{"ScaleWithAbsoluteReadings",
                 Replaced(5,
                          "source = \"moving\"\nscale = "
                          "\"increasing\""),
                 "m.toml:6: error: scale: only relative readings have a scale direction; "
                 "absolute readings are distances from the mirror"},
        BadSheet{"ZeroDiameter", Replaced(2, "diameter = 0"),
                 "m.toml:2: error: diameter: must be above 0"},
        BadSheet{"NegativeRoc", Replaced(5, "source = \"moving\"\nroc = -2000"),
                 "m.toml:6: error: roc: must be above 0"},
        BadSheet{"HoleNotBelowDiameter", Replaced(3, "hole = 200.0"),
                 "m.toml:3: error: hole: 200.0 is not below the diameter 200"},
        BadSheet{"NegativeHole", Replaced(3, "hole = -1"),
                 "m.toml:3: error: hole: must not be below 0"},
        BadSheet{"RadiiNotIncreasing", Replaced(6, "radii = [40,\n 70,\n 70]"),
                 "m.toml:8: error: radii: not increasing (70 after 70)"},
        BadSheet{"RadiusAtZero", Replaced(6, "radii = [0, 70, 95]"),
                 "m.toml:6: error: radii: zone radius 0 is not above 0"},
        BadSheet{"RadiusBeyondTheEdge", Replaced(6, "radii = [40, 70, 100.5]"),
                 "m.toml:6: error: radii: zone radius 100.5 lies beyond the mirror's edge"},
        BadSheet{"OneZone", Replaced(6, "radii = [40]"),
                 "m.toml:6: error: radii: 1 zone; at least 2 are needed"},
        BadSheet{"BothRadiiAndEdges", Replaced(6, "radii = [40, 70]\nedges = [25, 50, 90]"),
                 "m.toml:7: error: edges: give either radii or edges, not both"},
        BadSheet{"ZoneRadiusRuleWithRadii",
                 Replaced(6,
                          "radii = [40, 70, 95]\nzone_radius = "
                          "\"rms\""),
                 "m.toml:7: error: zone_radius: applies to mask edges only; radii are taken as "
                 "given"},
        BadSheet{"UnknownZoneRadiusRule",
                 Replaced(6,
                          "edges = [25, 50, 80, 100]\nzone_radius = "
                          "\"median\""),
                 "m.toml:7: error: zone_radius: \"median\" is not \"carlin\", \"mean\" or "
                 "\"rms\""},
        BadSheet{"EdgesNotIncreasing", Replaced(6, "edges = [25, 80, 50, 100]"),
                 "m.toml:6: error: edges: not increasing (50 after 80)"},
        BadSheet{"EdgeBeyondTheEdge", Replaced(6, "edges = [25, 50, 80, 101]"),
                 "m.toml:6: error: edges: edge 101 lies beyond the mirror's edge"},
        BadSheet{"NegativeEdge", Replaced(6, "edges = [-1, 50, 80, 100]"),
                 "m.toml:6: error: edges: must not be below 0"},
        BadSheet{"TwoEdges", Replaced(6, "edges = [25, 100]"),
                 "m.toml:6: error: edges: 1 zone; at least 2 are needed"},
        BadSheet{"TooFewReadings", Replaced(11, "axial = [2000.5, 2001.3]"),
                 "m.toml:11: error: set[2].axial: 2 readings for 3 zones"},
        BadSheet{"TooManyReadings", Replaced(8, "axial = [1, 2, 3, 4]"),
                 "m.toml:8: error: set[1].axial: 4 readings for 3 zones"},
        BadSheet{"DecimalComma", Replaced(8, "axial = [2000.4, 2001,225, 2002.25625]"),
                 "m.toml:8: error: set[1].axial: 4 readings for 3 zones; is 2001,225 one number "
                 "with a decimal comma? TOML reads it as the two numbers 2001 and 225: write "
                 "2001.225"},
        BadSheet{"ZoneReadInNoSet",
                 Changed({{8, "axial = [2000.4, nan, 2002.25625]"},
                          {11, "axial = [2000.5, \"\", 2002.3]"}}),
                 "m.toml:11: error: set[2].axial: zone 2 has a reading in no set; a zone may be "
                 "left out of some sets only"},
        BadSheet{"RelativeSetsWithOneCommonZone",
                 Changed({{5, "source = \"moving\"\nroc = 2000\nreadings = \"relative\""},
                          {8, "axial = [0.4, nan, 2.25625]"},
                          {11, "axial = [nan, 1.3, 2.3]"}}),
                 "m.toml:13: error: set[2].axial: 1 zone read in every set; relative readings "
                 "need 2, which put the sets on one zero"},
        BadSheet{"MissedLateralOfAnotherZone",
                 Changed({{4, "test = \"caustic\""},
                          {8, "axial = [2000.4, nan, 2002.25625]\nlateral = [nan, 0, 0]"},
                          {11, "axial = [2000.5, 2001.3, 2002.3]\nlateral = [0, 0, 0]"}}),
                 "m.toml:9: error: set[1].lateral: leaves out other zones than axial; a zone's "
                 "two readings are left out together"},
        BadSheet{"InfinityIsNoMissedReading", Replaced(8, "axial = [2000.4, inf, 2002.25625]"),
                 "m.toml:8: error: set[1].axial: not a finite number"},
        BadSheet{"HoleOverTheFirstOpening", Replaced(6, "edges = [10, 20, 70, 95]"),
                 "m.toml:3: error: hole: the hole 50 (radius 25) covers the mask's first "
                 "opening, edges 10 to 20: hole is a diameter, and the edges start at its radius "
                 "or outside it"},
        BadSheet{"OpeningWhollyPastTheGlass", Replaced(6, "edges = [25, 50, 100.2, 100.5]"),
                 "m.toml:6: error: edges: edge 100.2 lies beyond the mirror's edge"},
        BadSheet{"RadiiAsDiameters", Replaced(6, "radii = [80, 140, 190]"),
                 "m.toml:6: error: radii: zone radius 140 lies beyond the mirror's edge, whose "
                 "radius is 100 (half the diameter 200); were diameters written instead of "
                 "radii?"},
        BadSheet{"LateralOutsideTheCausticTest", Added("lateral = [1, 2, 3]\n"),
                 "m.toml:12: error: set[2].lateral: only the caustic test has lateral readings"},
        BadSheet{"LateralMissingForTheCausticTest", Replaced(4, "test = \"caustic\""),
                 "m.toml:7: error: set[1].lateral: missing; the caustic test needs a lateral "
                 "reading per zone"},
        BadSheet{"RepeatabilityWithTwoSets",
                 Replaced(6,
                          "radii = [40, 70, 95]\nrepeatability = "
                          "0.01"),
                 "m.toml:7: error: repeatability: only for a sheet with one set; several sets "
                 "show their own scatter"},
        BadSheet{"TitleOfTwoLines", Replaced(1, "title = \"a\\nb\""),
                 "m.toml:1: error: title: must be one line of text, without control characters"},
        BadSheet{"LabelWithControlCharacter", Replaced(10, "label = \"a\\u001Ab\""),
                 "m.toml:10: error: set[2].label: must be one line of text, without control "
                 "characters"},
        BadSheet{"NestedTooDeep", Replaced(6, "radii = [[[[[[[[[1]]]]]]]]]"),
                 "m.toml:6: error: lists, tables or dotted keys nested more than 8 deep"},
        BadSheet{"DottedKeyTooDeep", Replaced(6, "a.b.c.d.e.f.g.h.i.j = 1"),
                 "m.toml:6: error: lists, tables or dotted keys nested more than 8 deep"},
        BadSheet{"TooLarge", kAbsolute + "#" + std::string(1 << 20, 'x') + "\n",
                 "m.toml: error: larger than 1 MB; a sheet holds a few kilobytes"}));

// A sheet with the caustic test needs a matching count of lateral readings too.
// What the reader takes otherwise than written, with a note each: an outer
// mask edge just past the glass, a mask that leaves the centre unread.
TEST(SheetReaderTest, NotesAnOuterEdgeJustPastTheGlassAndAnUnreadCentre) {
  const MeasurementSheet sheet = Parse(Changed({{3, ""}, {6, "edges = [20, 50, 80, 100.5]"}}));
  ASSERT_EQ(sheet.notes.size(), 2u);
  EXPECT_EQ(sheet.notes[0].line, 6);
  EXPECT_EQ(sheet.notes[0].text,
            "edges: the outer edge 100.5 lies 0.5 mm beyond the mirror's edge, within the 1 mm a "
            "zone may; it is taken as the edge, 100");
  EXPECT_EQ(sheet.notes[1].text,
            "edges: the first edge 20 is above 0 and the sheet gives no hole, so the centre "
            "inside it was not measured and its profile is the fit's extrapolation (give hole = "
            "40 if the mirror has a hole or a diagonal's shadow there)");
  EXPECT_EQ(sheet.zoneRadius[3], CarlinZoneRadius(80.0L, 100.0L));
  // A hole that only begins inside the first opening is the diagonal's
  // shadow over glass that is read: no note, no error.
  EXPECT_TRUE(Parse(Replaced(6, "edges = [20, 50, 80, 100]")).notes.empty());
}

// A reading left out ("nan" or the empty slot "") is kept as a missed zone.
TEST(SheetReaderTest, KeepsTheZonesASetLeavesOut) {
  // Both spellings of a gap are used, in different zones, so each zone is still read in at least
  // one set; a zone read in none is refused (case ZoneReadInNoSet).
  const MeasurementSheet sheet = Parse(
      Changed({{8, "axial = [2000.4, nan, 2002.25625]"}, {11, "axial = [\"\", 2001.3, 2002.3]"}}));
  EXPECT_EQ(sheet.sets[1].missedZones, std::vector<int>{2});
  EXPECT_EQ(sheet.sets[2].missedZones, std::vector<int>{1});
  // The gap keeps its place in the list, so the reading after it stays with zone 3; dropping the
  // gap would shift it onto zone 2.
  EXPECT_EQ(sheet.sets[1].axial[3], 2002.25625L);
  EXPECT_EQ(sheet.sets[1].axialLine, 8);
}

TEST(SheetReaderTest, LateralCountMustMatchTheZones) {
  const std::string text =
      Lines({"title = \"t\"", "diameter = 200", "test = \"caustic\"", "source = \"moving\"",
             "radii = [40, 70]", "[[set]]", "axial = [1, 2]", "lateral = [1]"});
  try {
    Parse(text);
    ADD_FAILURE() << "sheet accepted";
  } catch (const SheetError& e) {
    EXPECT_EQ(e.line(), "m.toml:8: error: set[1].lateral: 1 reading for 2 zones");
  }
}

// Brackets, dots and comment signs inside strings are text, not structure.
TEST(SheetReaderTest, StringsMayHoldBracketsAndDots) {
  // The title holds more than eight opening brackets and dotted parts, and the comments hold
  // brackets and string quotes that never close. Counted as structure they would break the limit
  // of 8 levels or swallow the rest of the sheet. The appended comment gets a line of its own
  // because kAbsolute ends in a newline.
  const MeasurementSheet sheet =
      Parse(Replaced(1, "title = \"[[[[[[[[[[ a.b.c.d.e.f.g.h.i.j # ]]]]]]]]]]\"  # [[[[[[[[[[[[") +
            "# [[[[[[[[[[[[[[[ ''' \"\"\"\n");
  EXPECT_EQ(sheet.title, "[[[[[[[[[[ a.b.c.d.e.f.g.h.i.j # ]]]]]]]]]]");
}

}  // namespace

namespace {

// The conic the mirror is to be judged against: a plain number, kept in
// extended precision from its digits; absent, nothing is asked.
TEST(SheetReaderTest, ReadsTheTargetConicWhenTheSheetNamesOne) {
  EXPECT_FALSE(Parse(kAbsolute).targetConic.has_value());
  const MeasurementSheet hyperboloid =
      Parse(Replaced(5, "source = \"moving\"\ntarget_conic = -1.2"));
  ASSERT_TRUE(hyperboloid.targetConic.has_value());
  EXPECT_EQ(*hyperboloid.targetConic, -1.2L);
  const MeasurementSheet sphere = Parse(Replaced(5, "source = \"moving\"\ntarget_conic = 0"));
  // The optional has to hold a value here: 0 is a target like any other, and code that tested the
  // number instead of has_value() would take this sheet for one that asks nothing.
  ASSERT_TRUE(sphere.targetConic.has_value());
  EXPECT_EQ(*sphere.targetConic, 0.0L);
}

TEST(SheetReaderTest, ATargetConicThatIsNoNumberGetsItsLine) {
  for (const auto& [value, message] : std::vector<std::pair<std::string, std::string>>{
           {"\"sphere\"", "m.toml:6: error: target_conic: expected a number, found text"},
           {"inf", "m.toml:6: error: target_conic: not a finite number"},
           {"-1e16", "m.toml:6: error: target_conic: out of range (beyond 1e15)"}}) {
    SCOPED_TRACE(value);
    try {
      Parse(Replaced(5, "source = \"moving\"\ntarget_conic = " + value));
      ADD_FAILURE() << "sheet accepted";
    } catch (const SheetError& e) {
      EXPECT_EQ(e.line(), message);
    }
  }
}

}  // namespace

namespace {

// Bytes that are not UTF-8, in every kind of string and in a comment, are
// refused with the line; the parser never reads past its text (the literal
// strings of an earlier parser did, and crashed on a long file after them).
TEST(SheetReaderTest, TextThatIsNotUtf8IsRefusedWithItsLine) {
  const std::string kNotUtf8 =
      "m.toml:1: error: not UTF-8 text; save the sheet as UTF-8 (not valid TOML)";
  // The cases cover several ways for bytes to fail as UTF-8: a byte it never uses, sequences cut
  // short, an encoded surrogate and an overlong form. Each of the four kinds of TOML string has at
  // least one, and the last case is in a comment.
  for (const std::string& title :
       {std::string("'\xff'"), std::string("'''\xc3'''"), std::string("\"\xe2\x82\""),
        std::string("\"\"\"\xed\xa0\x80\"\"\""), std::string("'\xc0\xaf'"),
        std::string("\"t\" # \xff")}) {
    SCOPED_TRACE(title);
    try {
      Parse("title = " + title + "\n# " + std::string(300000, '0') + "\n");
      ADD_FAILURE() << "sheet accepted";
    } catch (const SheetError& e) {
      EXPECT_EQ(e.line(), kNotUtf8);
    }
  }
}

// A character that is not ASCII outside quoted text is refused before the
// parse: the parser's test of it for white space is undefined behaviour.
// Inside quotes and comments it is text like any other.
TEST(SheetReaderTest, ACharacterThatIsNotAsciiOutsideQuotesIsRefusedWithItsLine) {
  const std::string kOutside =
      "error: a character that is not ASCII outside quoted text (or just after a line-ending "
      "backslash in it); keys, numbers, true and false are ASCII";
  for (const auto& [text, line] :
       std::vector<std::pair<std::string, int>>{{"q\xc2\xaf = 1\n", 1},
                                                {"title = \"t\"\nhole = 1\xc2\xa7\n", 2},
                                                {"[set\xc9\xbe]\n", 1},
                                                {"label = \"\"\"\\\n\n  \xc2\xa7\"\"\"\n", 3}}) {
    SCOPED_TRACE(text);
    try {
      Parse(text);
      ADD_FAILURE() << "sheet accepted";
    } catch (const SheetError& e) {
      EXPECT_EQ(e.line(), "m.toml:" + std::to_string(line) + ": " + kOutside);
    }
  }
  // The accepted counterpart: the character stands in comments and inside the title, where an
  // ASCII "a" comes first after the line-ending backslash, so the skipping stops before it. The
  // text also starts with a byte order mark, which must not count as a character outside quotes.
  const MeasurementSheet sheet =
      Parse("\xEF\xBB\xBF# \xc2\xa7 comment\n" +
            Replaced(1, "title = \"\"\"\\\n  a \xc2\xa7 b\"\"\"  # \xc2\xa7"));
  EXPECT_EQ(sheet.title, "a \xc2\xa7 b");
}

// Every sheet that once crashed the reader, as the fuzzer found them, is
// refused or read with a message of its own.
TEST(SheetReaderTest, EverySheetThatOnceCrashedTheReaderGetsAMessage) {
  // The sheets are found at run time, so a new file in this directory is tested without a change
  // here, and its name shows up in a failure through SCOPED_TRACE.
  const std::filesystem::path dir =
      std::filesystem::path(ZONAL_SOURCE_DIR) / "fuzz/sheets/regressions";
  int cases = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++cases;
    // A sheet that parses passes as well. Only a SheetError is caught, so any other exception
    // fails the test.
    try {
      Parse(ReadFileBytes(entry.path()));
    } catch (const SheetError& e) {
      EXPECT_EQ(e.line().rfind("m.toml:", 0), 0u) << e.line();
    }
  }
  // Without this floor an empty directory would pass with nothing tested.
  EXPECT_GE(cases, 3);
}

// The largest sheet that is read at all, in the shapes that make a parser
// slow (one key with half a million numbers, half a million keys or tables,
// one long string or comment), is read or refused at once: the parse takes
// one pass over the text. (The bound is generous; bench/ measures it.)
TEST(SheetReaderTest, AMegabyteSheetOfAnyShapeIsReadOrRefusedAtOnce) {
  // This is 1048512, 64 bytes below 2^20, so that no shape is refused as larger than 1 MB instead
  // of being parsed.
  constexpr std::size_t kSize = (1u << 20) - 64;
  // Adds item while head, item and tail together stay below kSize, so the result stays below it
  // too and the tail that closes a list or string is not cut off. Taking head by value gives the
  // lambda its own copy to grow.
  auto filled = [](std::string head, const std::string& item, std::string tail) {
    while (head.size() + item.size() + tail.size() < kSize) head += item;
    return head + tail;
  };
  const std::vector<std::pair<const char*, std::string>> shapes = {
      {"one key, many numbers", filled("radii = [", "1,", "1]\n")},
      {"many readings of a set",
       filled(kHead + "source = \"moving\"\nradii = [1, 2]\n[[set]]\naxial = [", "0.5, ", "1]\n")},
      {"many keys", filled("", "k = 1\n", "")},
      {"many distinct keys",
       [] {
         // Repeating k, as the shape above does, is a duplicate from the second line on. Here each
         // key is new, so the table really grows, to some 96,000 keys. The loop stops 16 bytes
         // early and its last line is 11 bytes, so the text stays below kSize.
         std::string text;
         for (int i = 0; text.size() < kSize - 16; ++i) {
           text += 'k';
           text += std::to_string(i);
           text += " = 1\n";
         }
         return text;
       }()},
      {"many sets",
       filled(kHead + "source = \"moving\"\nradii = [1, 2]\n", "[[set]]\naxial = [1, 2]\n", "")},
      {"many small lists", filled("x = [", "[1],", "[1]]\n")},
      {"many inline tables", filled("x = [", "{a=1},", "{a=1}]\n")},
      {"one long literal string", filled("title = '", "a", "'\n")},
      {"one long multi-line string", filled("title = '''", "ab\n", "'''\n")},
      {"one long comment", filled("#", "x", "\n")},
      {"many blank lines", filled("", "\n", "")},
  };
  // Sanitizer checks slow the parse down, so such a build gets 5 seconds for a shape and other
  // builds 1.
  const auto bound = std::chrono::seconds(kSanitizerBuild ? 5 : 1);
  for (const auto& [name, text] : shapes) {
    SCOPED_TRACE(name);
    ASSERT_LE(text.size(), std::size_t(1u << 20));
    const auto start = std::chrono::steady_clock::now();
    try {
      // Either outcome is fine, since several shapes are not complete sheets; the catch only lets
      // the loop go on to the time check.
      Parse(text);
    } catch (const SheetError&) {
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, bound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                           << " ms";
  }
}

// A sheet in inches is held to the same bound in millimetres as one in mm.
TEST(SheetReaderTest, TheBoundOfALengthIsInMillimetresInAnyUnit) {
  try {
    Parse(Changed({{1, "title = \"t\"\nunits = \"in\""}, {2, "diameter = 1e14"}}));
    ADD_FAILURE() << "sheet accepted";
  } catch (const SheetError& e) {
    EXPECT_EQ(e.line(), "m.toml:3: error: diameter: out of range (beyond 1e15 mm)");
  }
}

// A title longer than the bound is cut before a character that would not fit
// whole: never inside one.
TEST(SheetReaderTest, CutsALongTitleAtACharacter) {
  const std::string title = std::string(254, 'x') + "\xc3\xa9\xc3\xa9";  // 254 + 2 x "é"
  // The bound counts bytes. 254 plus the two bytes of the first é make 256, one over 255, so both
  // é go and 254 characters are left, not 255.
  const MeasurementSheet sheet = Parse("title = \"" + title + "\"\n" + kAbsolute.substr(21));
  EXPECT_EQ(sheet.title, std::string(254, 'x'));
  const std::string threeBytes = std::string(253, 'x') + "\xe2\x82\xac";  // 253 + "€"
  // 253 and the three bytes of € make 256 too. Two bytes are still free, but a part of the
  // character would not be valid UTF-8, so the cut goes back to 253.
  EXPECT_EQ(Parse("title = \"" + threeBytes + "\"\n" + kAbsolute.substr(21)).title,
            std::string(253, 'x'));
}

TEST(SheetReaderTest, TellsSheetsByTheirFileNameInAnyCase) {
  EXPECT_TRUE(IsSheetFileName("S.TOML"));
  EXPECT_TRUE(IsSheetFileName("mirror.Toml"));
  EXPECT_FALSE(IsSheetFileName("S.TOMX"));
}

}  // namespace

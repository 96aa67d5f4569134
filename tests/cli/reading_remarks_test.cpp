// Remarks on standard error that leave a run going (a reading carried over,
// numbers ignored, an inner diameter not read), and the encodings a text
// editor may save a file in: a UTF-8 byte-order mark is passed over, UTF-16 is
// refused. A remark never changes standard output or the plot file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The example 8 inch mirror with the parameter line and zone lines a case
// changes.
std::string File(const std::string& parameterLine, const std::vector<std::string>& zones,
                 const std::string& test = "Foucault") {
  return Lines({"8 inch f/6, second test", parameterLine, test, "0", "radius reading"}) +
         Lines(zones);
}

const std::vector<std::string> kZones = {"20 2438.482", "45 2438.815", "70 2439.405",
                                         "95 2440.251"};

std::vector<std::string> WithZone(std::vector<std::string> zones, std::size_t i,
                                  const std::string& line) {
  zones[i] = line;
  return zones;
}

// The zone lines of the bundled caustic example (moving source), and a file
// of them.
std::vector<std::string> CausticZones() {
  std::vector<std::string> zones;
  const std::string text =
      ReadFileBytes(std::filesystem::path(ZONAL_SOURCE_DIR) / "examples" / "caustic-moving.txt");
  std::size_t start = 0;
  for (int line = 1; start < text.size(); ++line) {
    std::size_t end = text.find("\r\n", start);
    if (line > 5) zones.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return zones;
}

std::string Caustic(const std::vector<std::string>& zones) {
  return Lines({"caustic", "200 0", "Caustic test", "0", "radius  axial  lateral"}) + Lines(zones);
}

struct RemarkCase {
  const char* name;
  std::string file;        // the file as a newcomer writes it
  std::string equivalent;  // what the program takes it for, written out in full
  std::string err;         // the remarks, each "mirror.txt:..." with CR LF
};

void PrintTo(const RemarkCase& c, std::ostream* os) { *os << c.name; }

class RemarkTest : public ::testing::TestWithParam<RemarkCase> {};

TEST_P(RemarkTest, SaysWhatWasTakenAndPrintsAndWritesWhatTheEquivalentFileGives) {
  ScratchDirectory slip;
  slip.Write("mirror.txt", GetParam().file);
  ProgramRun run = RunProgram(ZonalBinary(), {"--batch", "mirror.txt"}, slip.path());
  ScratchDirectory plain;
  plain.Write("mirror.txt", GetParam().equivalent);
  ProgramRun reference = RunProgram(ZonalBinary(), {"--batch", "mirror.txt"}, plain.path());

  ASSERT_EQ(reference.exitStatus, 0) << reference.out << reference.err;
  EXPECT_EQ(reference.err, "") << "the equivalent file must need no remark";
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_EQ(run.out, reference.out);
  EXPECT_EQ(slip.Read("MIRROR.GGP"), plain.Read("MIRROR.GGP"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RemarkTest,
    ::testing::Values(
        RemarkCase{"ZoneLineWithoutItsReading", File("203.2 50", WithZone(kZones, 2, "70")),
                   File("203.2 50", WithZone(kZones, 2, "70 2438.815")),
                   "mirror.txt:8: warning: no axial reading on this zone line; the reading "
                   "2438.815 of line 7 is carried over\r\n"},
        RemarkCase{"ZoneLineWithATrailingBlankAndNoReading",
                   File("203.2 50", WithZone(kZones, 1, "45 ")),
                   File("203.2 50", WithZone(kZones, 1, "45 2438.482")),
                   "mirror.txt:7: warning: no axial reading on this zone line; the reading "
                   "2438.482 of line 6 is carried over\r\n"},
        RemarkCase{"CausticZoneLineWithoutItsLateralReading",
                   Caustic(WithZone(CausticZones(), 1, "28 2000.396906")),
                   Caustic(WithZone(CausticZones(), 1, "28 2000.396906 -0.000669")),
                   "mirror.txt:7: warning: no lateral reading on this zone line; the lateral "
                   "reading -0.000669 of line 6 is carried over\r\n"},
        RemarkCase{"CausticZoneLineWithTheRadiusAlone", Caustic(WithZone(CausticZones(), 2, "40")),
                   Caustic(WithZone(CausticZones(), 2, "40 2000.396906 -0.003555")),
                   "mirror.txt:8: warning: no axial and no lateral reading on this zone line; "
                   "the axial reading 2000.396906 of line 7 and the lateral reading -0.003555 of "
                   "line 7 are carried over\r\n"},
        RemarkCase{"TwoReadingsOfAZone",
                   File("203.2 50", WithZone(kZones, 0, "20 2438.482 2438.47")),
                   File("203.2 50", kZones),
                   "mirror.txt:6: warning: 1 number after the readings is ignored; a zone line "
                   "holds the zone radius and the axial reading (average repeated readings of a "
                   "zone yourself)\r\n"},
        RemarkCase{"ThreeReadingsOfAZoneAndAComment",
                   File("203.2 50", WithZone(kZones, 3, "95 2440.251 2440.26 2440.24 pass 2")),
                   File("203.2 50", kZones),
                   "mirror.txt:9: warning: 2 numbers after the readings are ignored; a zone line "
                   "holds the zone radius and the axial reading (average repeated readings of a "
                   "zone yourself)\r\n"},
        // A word after the readings is a comment and needs no remark.
        RemarkCase{"CommentAfterTheReadings",
                   File("203.2 50", WithZone(kZones, 3, "95 2440.251 edge zone, 3 readings")),
                   File("203.2 50", kZones), ""},
        RemarkCase{"InnerDiameterWithAUnit", File("203.2 50mm", kZones), File("203.2", kZones),
                   "mirror.txt:2: warning: the mirror is taken without a hole, since \"50mm\" has "
                   "a unit after the number; write the number alone (50), lengths are in mm\r\n"},
        RemarkCase{"InnerDiameterWithADecimalComma", File("203.2 50,8", kZones),
                   File("203.2", kZones),
                   "mirror.txt:2: warning: the mirror is taken without a hole, since \"50,8\" has "
                   "a decimal comma; write a point: 50.8\r\n"},
        RemarkCase{"WordAfterTheDiameter", File("203.2 hole 50", kZones), File("203.2", kZones),
                   "mirror.txt:2: note: \"hole\" after the mirror diameter is not a number, so "
                   "the mirror is taken without a hole\r\n"},
        // Blanks alone after the diameter are nothing to remark on.
        RemarkCase{"BlanksAfterTheDiameter", File("203.2   ", kZones), File("203.2", kZones), ""},
        // The title and MIRROR.GGP do not hold the mark.
        RemarkCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF" + File("203.2 50", kZones),
                   File("203.2 50", kZones), ""},
        RemarkCase{"Utf8ByteOrderMarkBeforeLineFeedsAlone",
                   "\xEF\xBB\xBF"
                   "8 inch\n203.2 50\nF\n0\nr x\n20 2438.482\n45 2438.815\n",
                   "8 inch\n203.2 50\nF\n0\nr x\n20 2438.482\n45 2438.815\n", ""}),
    [](const ::testing::TestParamInfo<RemarkCase>& p) { return std::string(p.param.name); });

// UTF-16 text, with or without a byte-order mark, is refused before anything
// is echoed, with the one input-error line and a remark on line 1.
struct Utf16Case {
  const char* name;
  std::string file;
  std::string sign;  // what gave it away, as the remark says
};

void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.name; }

// The text as UTF-16, little or big endian, each character a byte and a 0.
std::string Utf16(const std::string& text, bool littleEndian) {
  std::string bytes;
  for (char c : text) {
    bytes += littleEndian ? std::string(1, c) + '\0' : std::string(1, '\0') + c;
  }
  return bytes;
}

class Utf16Test : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Test, EndsWithOneInputErrorLineAndWritesNothing) {
  ScratchDirectory dir;
  dir.Write("mirror.txt", GetParam().file);
  ProgramRun run = RunProgram(ZonalBinary(), {"--batch", "mirror.txt"}, dir.path());
  EXPECT_EQ(run.out,
            "Input error:  UTF-16 text; save the file as plain text (ASCII or UTF-8).\r\n");
  EXPECT_EQ(run.err, "mirror.txt:1: error: the file is UTF-16 text (" + GetParam().sign +
                         "); save it as plain text (ASCII or UTF-8) in your editor\r\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_FALSE(dir.Exists("MIRROR.GGP"));
  EXPECT_FALSE(dir.Exists("MIRROR.PNG"));
}

const std::string kExample = File("203.2 50", kZones);
const std::string kMark = "it begins with a UTF-16 byte-order mark";
const std::string kNul = "its first line holds NUL bytes, as UTF-16 does, or it is no text at all";

INSTANTIATE_TEST_SUITE_P(
    Encodings, Utf16Test,
    ::testing::Values(Utf16Case{"LittleEndianWithMark", "\xFF\xFE" + Utf16(kExample, true), kMark},
                      Utf16Case{"BigEndianWithMark", "\xFE\xFF" + Utf16(kExample, false), kMark},
                      Utf16Case{"LittleEndianWithoutMark", Utf16(kExample, true), kNul},
                      Utf16Case{"BigEndianWithoutMark", Utf16(kExample, false), kNul}),
    [](const ::testing::TestParamInfo<Utf16Case>& p) { return std::string(p.param.name); });

}  // namespace

// The measurement file reader: header lines, the optional inner diameter, the
// source line, the zone lines with their carried-over readings, line ends and
// capacities.
#include "input/measurement_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/fatal_message.h"
#include "runtime/runtime_error.h"
#include "support/run_program.h"

namespace {

// Joins lines, each followed by the given line end.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  // The last line gets a line end too, so text appended to the result starts a new line.
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

// A valid Foucault file from the parts that a case changes.
std::string File(const std::string& parameterLine, const std::string& testLine,
                 const std::string& zoneLines) {
  return Lines({"8 inch f/6", parameterLine, testLine, "0", "radius reading"}) + zoneLines;
}

// A runtime error fills message as well, with its text, so runtimeError is what tells the two
// kinds of failure apart. On success message is empty and runtimeError is 0.
struct ReadResult {
  std::string message;   // the FatalMessage line, "" if reading succeeded
  int runtimeError = 0;  // the number of the runtime error reading ended with, else 0
  std::string console;   // what reading wrote to standard output
};

// Reads bytes as a measurement file into state.
ReadResult ReadBytes(const std::string& bytes, ReductionState& state) {
  ScratchDirectory dir;
  std::unique_ptr<TextFileReader> file = TextFileReader::Open(dir.Write("m.txt", bytes).string());
  ReadResult result;
  // Reading would dereference the null pointer. ADD_FAILURE is used with a return because the
  // fatal ASSERT macros need a function that returns void.
  if (!file) {
    ADD_FAILURE() << "scratch file did not open";
    return result;
  }
  ::testing::internal::CaptureStdout();
  // Both failures are caught here so that control reaches the end of the capture below; googletest
  // allows one capture of standard output at a time, and one left open would break the next read.
  // It also keeps what was echoed before the failure, which several tests compare.
  try {
    ReadMeasurementFile(*file, state);
  } catch (const FatalMessage& fatal) {
    result.message = fatal.line();
  } catch (const RuntimeFailure& failure) {
    result.runtimeError = failure.code();
    result.message = failure.text();
  }
  result.console = ::testing::internal::GetCapturedStdout();
  return result;
}

// RealArray1 is indexed from 1 and last() is the last valid index, so the loop includes it. An
// empty array gives an empty vector.
std::vector<ExtReal> Values(const RealArray1& a) {
  std::vector<ExtReal> v;
  for (int i = 1; i <= a.last(); ++i) v.push_back(a[i]);
  return v;
}

// The messages are compared character by character, including the two blanks after the colon.
const std::string kRepeated = "Input error:  repeated zone radius or wrong order.";
const std::string kTooFew = "Need at least 2 measurements, more is merrier.";
const std::string kOnlyTests = "Only tests: Foucault, Caustic, \"Poor man's caustic\"";

TEST(MeasurementReaderTest, ReadsTheExampleFoucaultFile) {
  ReductionState state;
  std::string bytes =
      Lines({"8 inch f/6, second test", "203.2 50", "Foucault", "0", "radius reading",
             "20 2438.482", "45 2438.815", "70 2439.405", "95 2440.251"});
  ReadResult result = ReadBytes(bytes, state);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(result.console, "\r\n8 inch f/6, second test\r\nMoving-source Foucault\r\n");
  EXPECT_EQ(state.title, "8 inch f/6, second test");
  EXPECT_EQ(state.summaryLines[1], state.title);
  EXPECT_EQ(state.summaryLines[2], "Moving-source Foucault");
  // The file holds diameters and the state holds radii. Halving is exact in binary, so the
  // comparison can be exact too.
  EXPECT_EQ(state.outerRadius, 203.2L * 0.5L);
  EXPECT_EQ(state.innerRadius, 25.0L);
  EXPECT_EQ(state.testKind, TestKind::foucault);
  EXPECT_EQ(state.sourceDistance, 0.0L);
  EXPECT_EQ(state.sourceMode, SourceMode::moving);
  EXPECT_EQ(state.zoneCount, 4);
  EXPECT_EQ(Values(state.zoneRadius), (std::vector<ExtReal>{20.0L, 45.0L, 70.0L, 95.0L}));
  EXPECT_EQ(Values(state.capX), (std::vector<ExtReal>{2438.482L, 2438.815L, 2439.405L, 2440.251L}));
  // A Foucault file has no lateral readings, yet capY still gets one entry for each zone, all 0.
  EXPECT_EQ(Values(state.capY), (std::vector<ExtReal>{0.0L, 0.0L, 0.0L, 0.0L}));
}

// The radii are half the diameters written in line. In a case with a message they are not
// compared.
struct ParameterCase {
  const char* name;
  std::string line;
  ExtReal outerRadius;
  ExtReal innerRadius;
  std::string message;  // "" when the line reads
};

void PrintTo(const ParameterCase& c, std::ostream* os) { *os << c.name; }

class ParameterLineTest : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterLineTest, FindsTheInnerDiameterOnlyWhereItStands) {
  ReductionState state;
  // The test line and the two zones are valid, so a message can come from the parameter line
  // alone.
  ReadResult result = ReadBytes(File(GetParam().line, "F", "10 1\r\n20 2\r\n"), state);
  EXPECT_EQ(result.message, GetParam().message);
  if (!GetParam().message.empty()) return;
  EXPECT_EQ(state.outerRadius, GetParam().outerRadius);
  EXPECT_EQ(state.innerRadius, GetParam().innerRadius);
}

constexpr ExtReal kHalf2032 = 203.2L * 0.5L;

// What follows the diameter decides. A second number that ends at a blank, a tab or the line end
// is the inner diameter, and text after it is ignored, even 1e5000. A token such as 50mm or a word
// after one blank means no inner diameter, and the line still reads. After a space and a tab the
// same word is an error, as is a tab at the end, which leaves an empty token. A number that is out
// of range or has an unfinished exponent is an error, not a comment.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParameterLineTest,
    ::testing::Values(
        ParameterCase{"DiameterAlone", "203.2", kHalf2032, 0.0L, ""},
        ParameterCase{"DiameterAndOneTrailingBlank", "203.2 ", kHalf2032, 0.0L, ""},
        ParameterCase{"DiameterAndTrailingSpaces", "203.2   ", kHalf2032, 0.0L, ""},
        ParameterCase{"TabThen50", "203.2\t50", kHalf2032, 25.0L, ""},
        ParameterCase{"SpaceThen50", "203.2 50", kHalf2032, 25.0L, ""},
        ParameterCase{"SeveralSpacesThen50", "203.2    50", kHalf2032, 25.0L, ""},
        ParameterCase{"TwoTabsThen50", "203.2\t\t50", kHalf2032, 25.0L, ""},
        ParameterCase{"LeadingBlanks", " \t203.2 50", kHalf2032, 25.0L, ""},
        ParameterCase{"50AndACommentWord", "203.2 50 hole", kHalf2032, 25.0L, ""},
        ParameterCase{"50AndATabAndAComment", "203.2 50\tinner 1e5000", kHalf2032, 25.0L, ""},
        ParameterCase{"50AndTrailingBlank", "203.2 50 ", kHalf2032, 25.0L, ""},
        ParameterCase{"50mm", "203.2 50mm", kHalf2032, 0.0L, ""},
        ParameterCase{"BlankAndAWord", "203.2 no hole", kHalf2032, 0.0L, ""},
        ParameterCase{"BlankAndASign", "203.2 -", kHalf2032, 0.0L, ""},
        ParameterCase{"SpaceTabAndAWord", "203.2 \tword", 0.0L, 0.0L, "Bad REAL input:  \"word\""},
        ParameterCase{"SpaceAndTabAtTheEnd", "203.2 \t", 0.0L, 0.0L, "Bad REAL input:  \"\""},
        ParameterCase{"InnerDiameterBeyondRange", "203.2 1e5000", 0.0L, 0.0L,
                      "Bad REAL input:  \"1e5000\""},
        ParameterCase{"IncompleteExponentBeforeABlank", "203.2 5e x", 0.0L, 0.0L,
                      "Bad REAL input:  \"5e\""},
        ParameterCase{"DiameterWithAUnit", "203.2mm 50", 0.0L, 0.0L,
                      "Bad REAL input:  \"203.2mm\""},
        ParameterCase{"EmptyLineLeavesBothZero", "", 0.0L, 0.0L, ""}),
    [](const ::testing::TestParamInfo<ParameterCase>& p) { return std::string(p.param.name); });

// The title is echoed before the parameter line is converted, so it is on the console although the
// reading fails; the summary line never gets there.
TEST(MeasurementReaderTest, BadDiameterIsReportedAfterTheTitle) {
  ReductionState state;
  ReadResult result = ReadBytes(File("x", "F", "10 1\r\n20 2\r\n"), state);
  EXPECT_EQ(result.message, "Bad REAL input:  \"x\"");
  EXPECT_EQ(result.console, "\r\n8 inch f/6\r\n");
}

// When valid is false the reading fails and kind is not compared.
struct TestLineCase {
  const char* line;
  TestKind kind;
  bool valid;
};

void PrintTo(const TestLineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class TestLineTest : public ::testing::TestWithParam<TestLineCase> {};

TEST_P(TestLineTest, OnlyTheFirstCharacterCountsInEitherCase) {
  ReductionState state;
  // Each zone line has a third number so that the same two lines serve every kind of test: the
  // caustic takes it as the lateral reading, the others pass over it.
  ReadResult result = ReadBytes(File("203.2", GetParam().line, "10 1 0\r\n20 2 0\r\n"), state);
  if (!GetParam().valid) {
    EXPECT_EQ(result.message, kOnlyTests);
    EXPECT_EQ(result.console, "\r\n8 inch f/6\r\n");
    return;
  }
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(state.testKind, GetParam().kind);
}

// Leading blanks are not skipped: " F" and a tab before C fail just as an empty line does. After
// the first letter anything may follow, as in "Cx 12 whatever".
INSTANTIATE_TEST_SUITE_P(Lines, TestLineTest,
                         ::testing::Values(TestLineCase{"F", TestKind::foucault, true},
                                           TestLineCase{"foucault, slit", TestKind::foucault, true},
                                           TestLineCase{"C", TestKind::caustic, true},
                                           TestLineCase{"caustic", TestKind::caustic, true},
                                           TestLineCase{"Cx 12 whatever", TestKind::caustic, true},
                                           TestLineCase{"P", TestKind::poorMan, true},
                                           TestLineCase{"poor man's caustic", TestKind::poorMan,
                                                        true},
                                           TestLineCase{" F", TestKind::foucault, false},
                                           TestLineCase{"\tC", TestKind::foucault, false},
                                           TestLineCase{"", TestKind::foucault, false},
                                           TestLineCase{"Knife", TestKind::foucault, false},
                                           TestLineCase{"1", TestKind::foucault, false}));

// afterTestLine holds its own line ends and must include the source line, a heading line and the
// zones.
struct SourceCase {
  const char* name;
  std::string afterTestLine;  // the bytes from line 4 on
  ExtReal sourceDistance;
  SourceMode mode;
  std::string summaryLine2;
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class SourceLineTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SourceLineTest, ReadsOneNumberAndSkipsTheRestOfItsLine) {
  ReductionState state;
  // File() fixes the source line at 0, so the first three lines are built here and the case
  // supplies the rest.
  std::string bytes = Lines({"t", "203.2", "Foucault"}) + GetParam().afterTestLine;
  ReadResult result = ReadBytes(bytes, state);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(state.sourceDistance, GetParam().sourceDistance);
  EXPECT_EQ(state.sourceMode, GetParam().mode);
  EXPECT_EQ(state.summaryLines[2], GetParam().summaryLine2);
  EXPECT_EQ(result.console, "\r\nt\r\n" + GetParam().summaryLine2 + "\r\n");
  // The zones show that exactly one heading line was skipped after the source line; one line too
  // many or too few would change them or stop the reading.
  EXPECT_EQ(Values(state.zoneRadius), (std::vector<ExtReal>{10.0L, 20.0L}));
}

const std::string kZones = "10 1\r\n20 2\r\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, SourceLineTest,
    ::testing::Values(SourceCase{"FixedSource", "2500.5\r\nhead\r\n" + kZones, 2500.5L,
                                 SourceMode::fixed, "Fixed-source Foucault"},
                      SourceCase{"MovingSource", "0\r\nhead\r\n" + kZones, 0.0L, SourceMode::moving,
                                 "Moving-source Foucault"},
                      SourceCase{"ZeroWrittenWithAPoint", "0.0\r\nhead\r\n" + kZones, 0.0L,
                                 SourceMode::moving, "Moving-source Foucault"},
                      SourceCase{"MinusZeroIsMoving", "-0\r\nhead\r\n" + kZones, 0.0L,
                                 SourceMode::moving, "Moving-source Foucault"},
                      SourceCase{"EmptyLinesBeforeTheNumberArePassedOver",
                                 "\r\n \t\r\n0\r\nhead\r\n" + kZones, 0.0L, SourceMode::moving,
                                 "Moving-source Foucault"},
                      SourceCase{"CommentAfterTheNumberIsSkipped",
                                 "  -1200 mm, fixed\r\nhead\r\n" + kZones, -1200.0L,
                                 SourceMode::fixed, "Fixed-source Foucault"},
                      SourceCase{"ControlByteEndsTheNumber", "2500.5\x01x\r\nhead\r\n" + kZones,
                                 2500.5L, SourceMode::fixed, "Fixed-source Foucault"},
                      SourceCase{"LfOnlyAfterTheNumber", "7\nhead\n" + kZones, 7.0L,
                                 SourceMode::fixed, "Fixed-source Foucault"},
                      SourceCase{"CrOnlyAfterTheNumber", "7\rhead\r" + kZones, 7.0L,
                                 SourceMode::fixed, "Fixed-source Foucault"}),
    [](const ::testing::TestParamInfo<SourceCase>& p) { return std::string(p.param.name); });

TEST(MeasurementReaderTest, SourceLineAtTheEndOfTheFileReadsZero) {
  ReductionState state;
  ReadResult result = ReadBytes(Lines({"t", "203.2", "c", " \t"}), state);
  EXPECT_EQ(result.message, kTooFew);
  EXPECT_EQ(state.sourceMode, SourceMode::moving);
  EXPECT_EQ(result.console, "\r\nt\r\nMoving-source caustic\r\n");
}

// All three end as a runtime failure with a code, not as a FatalMessage like the bad numbers on
// the other lines. The first has a decimal comma, the second is beyond the range of the number
// type, and the third is too long to be kept.
TEST(MeasurementReaderTest, SourceTokenThatDoesNotConvertIsRuntimeError106) {
  // A token of 300 digits would be a valid number; it is not kept, and fails.
  for (const std::string& token :
       {std::string("2500,5"), std::string("1e5000"), std::string(300, '1')}) {
    // The trace is cut to 20 characters so that the token of 300 digits does not flood the output.
    SCOPED_TRACE(token.substr(0, 20));
    ReductionState state;
    ReadResult result = ReadBytes(Lines({"t", "203.2", "F", token, "head"}) + kZones, state);
    EXPECT_EQ(result.runtimeError, kRuntimeBadNumber);
    EXPECT_EQ(result.message, "invalid numeric format on the source line");
    // The title came before the source line; summary line 2 would come after it.
    EXPECT_EQ(result.console, "\r\nt\r\n");
  }
}

TEST(MeasurementReaderTest, SourceTokenOf255CharactersStillConverts) {
  ReductionState state;
  // 254 zeros and a 7 make a token of exactly 255 characters whose value is 7. Losing the last
  // character would give 0, and so a wrong distance.
  std::string token = std::string(254, '0') + "7";
  ReadResult result = ReadBytes(Lines({"t", "203.2", "F", token, "head"}) + kZones, state);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(state.sourceDistance, 7.0L);
}

// The three lists are what is stored when reading ends, also after a failure: the zones before the
// faulty line are kept.
struct ZoneCase {
  const char* name;
  std::string testLine;
  std::string zoneLines;
  std::string message;  // "" when the zone lines read
  std::vector<ExtReal> radius, capX, capY;
  // This may be one more than the length of the lists. A line whose numbers do not convert leaves
  // the count alone, so "20 2,5" after one good zone gives 1. A radius out of order is found after
  // the line has been counted but before it is stored, so a repeated 10 gives a count of 2 with
  // one zone in the lists.
  int zoneCount;  // when the reading fails, the count at the failure
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class ZoneLinesTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ZoneLinesTest, StoresOneZonePerLineInIncreasingRadius) {
  ReductionState state;
  const ZoneCase& c = GetParam();
  // The hole of 50 gives an inner radius of 25, yet zones at 10 and 20 are read without complaint:
  // the reader does not compare the zones with the mirror's edges.
  ReadResult result = ReadBytes(File("203.2 50", c.testLine, c.zoneLines), state);
  EXPECT_EQ(result.message, c.message);
  EXPECT_EQ(state.zoneCount, c.zoneCount);
  EXPECT_EQ(Values(state.zoneRadius), c.radius);
  EXPECT_EQ(Values(state.capX), c.capX);
  EXPECT_EQ(Values(state.capY), c.capY);
  // Zone lines are read, and their errors reported, after the whole echo.
  EXPECT_EQ(result.console, "\r\n8 inch f/6\r\n" + state.summaryLines[2] + "\r\n");
}

// A number missing from a zone line keeps its value from the line before, and the lateral reading
// starts at 0. An empty line therefore repeats the radius too and fails as out of order, while a
// line holding one blank fails on an empty token. A first radius of 0 or below is refused. Byte 1a
// ends the file wherever it stands; the literals are split after it because a hex escape would
// otherwise take in the digits that follow. The marker line @#$ is not parsed itself: the rest of
// the line before, 30 3, becomes the second zone.
INSTANTIATE_TEST_SUITE_P(
    Lines, ZoneLinesTest,
    ::testing::Values(
        ZoneCase{"CausticThreeNumbers",
                 "C",
                 "10 1 0.5\r\n20 2 0.25\r\n",
                 "",
                 {10.0L, 20.0L},
                 {1.0L, 2.0L},
                 {0.5L, 0.25L},
                 2},
        ZoneCase{"CausticLateralCarriedOverWithOneTrailingBlank",
                 "C",
                 "10 1 0.5\r\n20 2 \r\n30 3\r\n",
                 "",
                 {10.0L, 20.0L, 30.0L},
                 {1.0L, 2.0L, 3.0L},
                 {0.5L, 0.5L, 0.5L},
                 3},
        ZoneCase{"CausticFirstLateralMissingIsZero",
                 "C",
                 "10 1\r\n20 2 0.25\r\n",
                 "",
                 {10.0L, 20.0L},
                 {1.0L, 2.0L},
                 {0.0L, 0.25L},
                 2},
        ZoneCase{"CausticTwoTrailingBlanksGiveAnEmptyToken",
                 "C",
                 "10 1 0.5\r\n20 2  \r\n",
                 "Bad REAL input:  \"\"",
                 {10.0L},
                 {1.0L},
                 {0.5L},
                 1},
        ZoneCase{"FoucaultTextAfterTwoNumbersIsIgnored",
                 "F",
                 "10 1 0.5 x\r\n20 2 comment\r\n",
                 "",
                 {10.0L, 20.0L},
                 {1.0L, 2.0L},
                 {0.0L, 0.0L},
                 2},
        ZoneCase{"PoorManLateralIsZero",
                 "P",
                 "10 1 9\r\n20 2\r\n",
                 "",
                 {10.0L, 20.0L},
                 {1.0L, 2.0L},
                 {0.0L, 0.0L},
                 2},
        ZoneCase{"MissingAxialReadingRepeatsThePreviousOne",
                 "F",
                 "10 1\r\n20\r\n",
                 "",
                 {10.0L, 20.0L},
                 {1.0L, 1.0L},
                 {0.0L, 0.0L},
                 2},
        ZoneCase{"BadReadingOnAZoneLine",
                 "F",
                 "10 1\r\n20 2,5\r\n",
                 "Bad REAL input:  \"2,5\"",
                 {10.0L},
                 {1.0L},
                 {0.0L},
                 1},
        ZoneCase{"ReadingsMayHaveAnySign",
                 "F",
                 "10 -1e3\r\n20 +2.5E-1\r\n",
                 "",
                 {10.0L, 20.0L},
                 {-1000.0L, 0.25L},
                 {0.0L, 0.0L},
                 2},
        ZoneCase{"RepeatedRadius", "F", "10 1\r\n10 2\r\n", kRepeated, {10.0L}, {1.0L}, {0.0L}, 2},
        ZoneCase{"UnorderedRadiiFailAtTheThirdLine",
                 "F",
                 "10 1\r\n20 2\r\n15 3\r\n",
                 kRepeated,
                 {10.0L, 20.0L},
                 {1.0L, 2.0L},
                 {0.0L, 0.0L},
                 3},
        ZoneCase{"ZeroFirstRadius", "F", "0 1\r\n20 2\r\n", kRepeated, {}, {}, {}, 1},
        ZoneCase{"NegativeFirstRadius", "F", "-5 1\r\n20 2\r\n", kRepeated, {}, {}, {}, 1},
        ZoneCase{"TrailingEmptyLineRepeatsTheRadius",
                 "F",
                 "10 1\r\n20 2\r\n\r\n",
                 kRepeated,
                 {10.0L, 20.0L},
                 {1.0L, 2.0L},
                 {0.0L, 0.0L},
                 3},
        ZoneCase{"TrailingBlankLineIsAnEmptyToken",
                 "F",
                 "10 1\r\n20 2\r\n \r\n",
                 "Bad REAL input:  \"\"",
                 {10.0L, 20.0L},
                 {1.0L, 2.0L},
                 {0.0L, 0.0L},
                 2},
        ZoneCase{"LastLineWithoutLineEnd",
                 "F",
                 "10 1\r\n20 2",
                 "",
                 {10.0L, 20.0L},
                 {1.0L, 2.0L},
                 {0.0L, 0.0L},
                 2},
        ZoneCase{"FileEndsAfterTheHeadingLine", "F", "", kTooFew, {}, {}, {}, 0},
        ZoneCase{"OneZoneLine", "F", "10 1\r\n", kTooFew, {10.0L}, {1.0L}, {0.0L}, 1},
        ZoneCase{"CtrlZEndsTheFileAtALineStart",
                 "F",
                 "10 1\r\n20 2\r\n\x1a"
                 "30 3\r\n",
                 "",
                 {10.0L, 20.0L},
                 {1.0L, 2.0L},
                 {0.0L, 0.0L},
                 2},
        ZoneCase{"CtrlZEndsTheFileWithinALine",
                 "F",
                 "10 1\r\n20 2\x1a"
                 "5\r\n30 3\r\n",
                 "",
                 {10.0L, 20.0L},
                 {1.0L, 2.0L},
                 {0.0L, 0.0L},
                 2},
        ZoneCase{"CtrlZBetweenCrAndLf",
                 "F",
                 "10 1\r\n20 2\r\x1a\n30 3\r\n",
                 "",
                 {10.0L, 20.0L},
                 {1.0L, 2.0L},
                 {0.0L, 0.0L},
                 2},
        ZoneCase{"PendingMarkerKeepsThePreviousLine",
                 "F",
                 "10 1 30 3\r\n@#$\r\n",
                 "",
                 {10.0L, 30.0L},
                 {1.0L, 3.0L},
                 {0.0L, 0.0L},
                 2}),
    [](const ::testing::TestParamInfo<ZoneCase>& p) { return std::string(p.param.name); });

// The same lines are joined with each end in turn, so the expected values stand once, in the test
// itself.
struct LineEndCase {
  const char* name;
  std::string end;
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEndTest, EveryLineEndReadsTheSame) {
  // The empty line 4 is passed over by the source reading.
  std::vector<std::string> lines = {"title here", "203.2 50", "C",    "",         "2500.5",
                                    "r x y",      "10 1 0.5", "20 2", "30 3 0.25"};
  ReductionState state;
  ReadResult result = ReadBytes(Lines(lines, GetParam().end), state);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(state.title, "title here");
  EXPECT_EQ(state.innerRadius, 25.0L);
  EXPECT_EQ(state.testKind, TestKind::caustic);
  EXPECT_EQ(state.sourceDistance, 2500.5L);
  EXPECT_EQ(state.zoneCount, 3);
  EXPECT_EQ(Values(state.zoneRadius), (std::vector<ExtReal>{10.0L, 20.0L, 30.0L}));
  EXPECT_EQ(Values(state.capX), (std::vector<ExtReal>{1.0L, 2.0L, 3.0L}));
  // The second zone line has no lateral reading and takes the 0.5 of the first.
  EXPECT_EQ(Values(state.capY), (std::vector<ExtReal>{0.5L, 0.5L, 0.25L}));
}

INSTANTIATE_TEST_SUITE_P(Ends, LineEndTest,
                         ::testing::Values(LineEndCase{"CrLf", "\r\n"}, LineEndCase{"LfOnly", "\n"},
                                           LineEndCase{"CrOnly", "\r"}),
                         [](const ::testing::TestParamInfo<LineEndCase>& p) {
                           return std::string(p.param.name);
                         });

// CR LF is one line end, but LF CR is two, because the CR after an LF starts an end of its own.
TEST(MeasurementReaderTest, MixedLineEndsReadAsOneLineEach) {
  ReductionState state;
  std::string bytes = "t\n203.2 50\rF\r\n0\n\rhead\r\n10 1\n20 2\r30 3";
  // "0\n\r" is the source line followed by an empty line, which is skipped as
  // the heading; "head" is then the first zone line.
  ReadResult result = ReadBytes(bytes, state);
  EXPECT_EQ(result.message, "Bad REAL input:  \"head\"");
  // Without the stray CR, "head" is the heading again and the three zones read, although their
  // lines end in LF, CR and the end of the file.
  bytes = "t\n203.2 50\rF\r\n0\nhead\r\n10 1\n20 2\r30 3";
  result = ReadBytes(bytes, state);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(Values(state.zoneRadius), (std::vector<ExtReal>{10.0L, 20.0L, 30.0L}));
}

TEST(MeasurementReaderTest, LongLinesAreCutTo255CharactersAndTheRestSkipped) {
  struct LongTitle {
    const char* name;
    std::size_t length;
  };
  // 10u << 20 is 10485760 characters, far more than a line buffer of 255 would hold.
  for (LongTitle t : {LongTitle{"300 characters", 300}, LongTitle{"10 MB", 10u << 20}}) {
    SCOPED_TRACE(t.name);
    std::string title;
    // The letters run through the alphabet, so a title cut at the wrong place or with a piece
    // missing differs from the expected text.
    for (std::size_t i = 0; i < t.length; ++i) title += char('A' + i % 26);
    ReductionState state;
    // The title is the first thing in the file, so replacing as many characters as it has from
    // position 0 leaves its line end and the rest as they were.
    ReadResult result = ReadBytes(File("203.2 50", "F", "10 1\r\n20 2\r\n")
                                      .replace(0, std::string("8 inch f/6").size(), title),
                                  state);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(state.title, title.substr(0, 255));
    EXPECT_EQ(state.summaryLines[1], state.title);
    // The lengths are the CR LF of the empty line, the 255 characters that are kept, and the CR LF
    // after them.
    EXPECT_EQ(result.console.substr(0, 2 + 255 + 2), "\r\n" + title.substr(0, 255) + "\r\n");
    // This shows that the rest of the long title was skipped: had it been taken as the next line,
    // it would have been read as the parameter line.
    EXPECT_EQ(state.innerRadius, 25.0L);
    EXPECT_EQ(state.zoneCount, 2);
  }
}

TEST(MeasurementReaderTest, ANumberPastColumn255OfAZoneLineIsNotSeen) {
  struct Row {
    std::size_t blanks;   // between the radius and the reading
    std::string message;  // "" when the reading is seen
  };
  // The radius takes columns 1 and 2. With 252 blanks the reading stands in column 255, the last
  // one kept; with 253 it falls in column 256 and is cut off. The line then ends in several
  // blanks, which gives an empty token, not a carried-over reading.
  for (const Row& row : {Row{252, ""}, Row{253, "Bad REAL input:  \"\""}}) {
    SCOPED_TRACE(row.blanks);
    ReductionState state;
    std::string zones = "10 1\r\n20" + std::string(row.blanks, ' ') + "2\r\n";
    ReadResult result = ReadBytes(File("203.2", "F", zones), state);
    EXPECT_EQ(result.message, row.message);
    if (row.message.empty()) {
      EXPECT_EQ(state.capX[2], 2.0L);
    }
  }
}

TEST(MeasurementReaderTest, AtMost250ZonesAreRead) {
  std::string zones;
  // The radii 1, 2, 3 and so on increase as the reader requires, and the diameter of 600 keeps
  // them all within the mirror.
  for (int i = 1; i <= kMaxZones; ++i) zones += std::to_string(i) + " 1000.5\r\n";
  ReductionState full;
  ReadResult result = ReadBytes(File("600", "F", zones), full);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(full.zoneCount, kMaxZones);
  // The last zone the arrays can hold is stored in full; the limit is inclusive.
  EXPECT_EQ(full.zoneRadius[kMaxZones], ExtReal(kMaxZones));

  // The next line stops the reading before anything is stored past the
  // capacity, however many lines follow.
  for (int i = kMaxZones + 1; i <= 3 * kMaxZones; ++i) zones += std::to_string(i) + " 1\r\n";
  ReductionState over;
  // The file now has 750 zone lines, 500 beyond the limit.
  result = ReadBytes(File("600", "F", zones), over);
  EXPECT_EQ(result.message, "Input error:  more than 250 zones.");
  // Each array is checked, since a store past the limit could happen in one of them and not in the
  // others.
  EXPECT_EQ(over.zoneRadius.size(), kMaxZones);
  EXPECT_EQ(over.capX.size(), kMaxZones);
  EXPECT_EQ(over.capY.size(), kMaxZones);
}

// Every kind of line end counts one line, and the empty lines before the
// source value count too, so each remark and each recorded line is where an
// editor shows it.
TEST(MeasurementReaderTest, RemarksAndRecordedLinesCountEveryKindOfLineEnd) {
  const std::string bytes =
      "title\r"                // 1
      "203.2 50mm\n"           // 2
      "F\r\n"                  // 3
      "\r\n\n\r"               // 4, 5, 6
      "  0 moving source\r\n"  // 7
      "radius reading\n"       // 8
      "20 2438.482 2438.49\r"  // 9
      "45\r\n"                 // 10
      "70 2439.405\n";         // 11
  ScratchDirectory dir;
  std::unique_ptr<TextFileReader> file = TextFileReader::Open(dir.Write("m.txt", bytes).string());
  ASSERT_TRUE(file);
  ReductionState state;
  std::vector<std::string> remarks;
  // The remarks are collected in the vector, where the test can compare them one by one.
  Diagnostics diagnostics("m.txt", &remarks);
  ::testing::internal::CaptureStdout();
  // The capture keeps the echo of the title and summary out of the test's output; its text is not
  // compared here.
  MeasurementLines lines = ReadMeasurementFile(*file, state, diagnostics);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(lines.parameterLine, 2);
  EXPECT_EQ(lines.sourceLine, 7);
  // The entries are numbered by zone from 1, not by file line. The size is asserted first because
  // the next lines index into the list.
  ASSERT_EQ(lines.zoneLine.size(), 3);
  EXPECT_EQ(lines.zoneLine[1], 9);
  EXPECT_EQ(lines.zoneLine[2], 10);
  EXPECT_EQ(lines.zoneLine[3], 11);
  // 50mm is not taken as an inner diameter, so the mirror has no hole; the first remark below is
  // the warning for that line.
  EXPECT_EQ(state.innerRadius, 0.0L);
  EXPECT_EQ(Values(state.capX), (std::vector<ExtReal>{2438.482L, 2438.482L, 2439.405L}));
  // Later lines index the remarks, so a wrong count has to end the test here.
  ASSERT_EQ(remarks.size(), 3U);
  // 16 characters cover the file name, the line number and the word warning; the wording after
  // them is left open for the first two remarks.
  EXPECT_EQ(remarks[0].substr(0, 16), "m.txt:2: warning");
  EXPECT_EQ(remarks[1].substr(0, 16), "m.txt:9: warning");
  EXPECT_EQ(remarks[2],
            "m.txt:10: warning: no axial reading on this zone line; the reading "
            "2438.482 of line 9 is carried over");
}

// The error remark comes before the message that ends the run, on its line.
TEST(MeasurementReaderTest, AnErrorRemarkPrecedesTheFatalMessage) {
  ScratchDirectory dir;
  std::unique_ptr<TextFileReader> file =
      TextFileReader::Open(dir.Write("m.txt", File("203.2", "F", "10 1\r\n20 2\r\n\n\n")).string());
  ASSERT_TRUE(file);
  ReductionState state;
  std::vector<std::string> remarks;
  Diagnostics diagnostics("m.txt", &remarks);
  ::testing::internal::CaptureStdout();
  // The exception is expected here, so the capture is still ended on the next line and does not
  // stay open for later tests.
  EXPECT_THROW(ReadMeasurementFile(*file, state, diagnostics), FatalMessage);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(remarks, (std::vector<std::string>{
                         "m.txt:8: error: an empty line after the last zone; every line after "
                         "line 5 is a zone line, so delete the empty lines at the end of the "
                         "file"}));
}

}  // namespace

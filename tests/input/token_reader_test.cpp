// The line tokenizer: how lines split into tokens, what the rest of a line is,
// and which texts convert to numbers.
#include "input/token_reader.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "runtime/fatal_message.h"
#include "runtime/fp_traps.h"

namespace {

// A target value that no line of the tests produces, to see "left untouched".
constexpr ExtReal kUntouched = -777.0L;

enum class Op { read, rest };
// Tells three endings of a call apart: the target got a value, the call returned with the target
// as it was, or a fatal message was thrown. Only reads can end in badReal; the rest branch of the
// test checks just for untouched and compares the text otherwise.
enum class Outcome { value, untouched, badReal };

// One call on the reader with its expected result. The steps of a case share one reader, so each
// starts where the one before it stopped in the line.
struct Step {
  Op op;
  Outcome outcome;
  ExtReal value = 0.0L;  // read with Outcome::value
  std::string text;      // rest with Outcome::value: the rest; badReal: the message line
};

Step Reads(ExtReal value) { return {Op::read, Outcome::value, value, ""}; }
Step ReadLeavesTarget() { return {Op::read, Outcome::untouched, 0.0L, ""}; }
// The message is compared whole, so it has to hold the prefix, both blanks after the colon and the
// quotes around the token.
Step ReadFails(const std::string& message) { return {Op::read, Outcome::badReal, 0.0L, message}; }
Step Rest(const std::string& text) { return {Op::rest, Outcome::value, 0.0L, text}; }
Step RestLeavesTarget() { return {Op::rest, Outcome::untouched, 0.0L, ""}; }

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The line is a std::string rather than a char pointer because one case holds a NUL
// in the middle.
struct LineCase {
  const char* name;
  std::string line;
  std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class TokenLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(TokenLineTest, GivesTheTokensAndRestsInTurn) {
  TokenReader reader;
  // Set once, before the loop: the first step takes the line and the later ones go on in it.
  // Setting it again for each step would start the line anew.
  reader.pendingLine = GetParam().line;
  int index = 0;
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(++index));
    if (step.op == Op::rest) {
      std::string target = "untouched";
      RestOfLine(reader, target);
      EXPECT_EQ(target, step.outcome == Outcome::untouched ? "untouched" : step.text);
      continue;
    }
    // Fresh for every step, so a value left by an earlier read can't pass for one this step
    // stored.
    ExtReal target = kUntouched;
    std::string message;
    try {
      ReadRealToken(reader, target);
    } catch (const FatalMessage& fatal) {
      // Kept rather than checked here, so that the switch sees it for every outcome: a read that
      // should succeed but throws fails on the non-empty message.
      message = fatal.line();
    }
    switch (step.outcome) {
      case Outcome::value:
        EXPECT_EQ(message, "");
        EXPECT_EQ(target, step.value);
        break;
      case Outcome::untouched:
        EXPECT_EQ(message, "");
        EXPECT_EQ(target, kUntouched);
        break;
      case Outcome::badReal:
        EXPECT_EQ(message, step.text);
        EXPECT_EQ(target, kUntouched);
        // Steps listed after a badReal are not run, so it has to be the last of its case.
        return;  // the run would end here
    }
  }
}

// A read skips leading blanks, takes the token and uses up one blank after it. In "  12.5\t7 "
// that blank is the last character, so the next read finds the line done and leaves its target.
// With two trailing blanks one remains, and the next read gets an empty token, which is an error.
// Likewise "200   30" loses one blank after 200 and the rest keeps the other two. The NUL literal
// is split in two because "\05" would be read as a single octal escape.
INSTANTIATE_TEST_SUITE_P(
    Lines, TokenLineTest,
    ::testing::Values(
        LineCase{"OneTrailingBlankEndsTheLine",
                 "  12.5\t7 ",
                 {Reads(12.5L), Reads(7.0L), ReadLeavesTarget()}},
        LineCase{"TwoTrailingBlanksGiveAnEmptyToken",
                 "  12.5\t7  ",
                 {Reads(12.5L), Reads(7.0L), ReadFails("Bad REAL input:  \"\"")}},
        LineCase{"BlanksOnlyGiveAnEmptyToken", "   ", {ReadFails("Bad REAL input:  \"\"")}},
        LineCase{"TabsOnlyGiveAnEmptyToken", "\t\t", {ReadFails("Bad REAL input:  \"\"")}},
        LineCase{"EmptyLineLeavesEveryTarget",
                 "",
                 {ReadLeavesTarget(), RestLeavesTarget(), ReadLeavesTarget()}},
        LineCase{"RestStartsAfterTheSeparatingBlank",
                 "200   30",
                 {Reads(200.0L), Rest("  30"), ReadLeavesTarget(), RestLeavesTarget()}},
        LineCase{"TokenAtTheEndLeavesNoRest", "200", {Reads(200.0L), RestLeavesTarget()}},
        LineCase{"RestOfAFreshLineIsAllOfIt", " 1 2 ", {Rest(" 1 2 "), ReadLeavesTarget()}},
        LineCase{"RestAfterTwoTokens", "1 2\t3 x", {Reads(1.0L), Reads(2.0L), Rest("3 x")}},
        LineCase{"SingleCharacterLine", "7", {Reads(7.0L), ReadLeavesTarget()}},
        LineCase{"TabsAndSpacesAreBothBlanks",
                 "\t 1\t\t2 \t 3",
                 {Reads(1.0L), Reads(2.0L), Reads(3.0L), ReadLeavesTarget()}},
        LineCase{"OtherControlCharactersBelongToTheToken",
                 "1\v2 3",
                 {ReadFails("Bad REAL input:  \"1\v2\"")}},
        LineCase{"NulBelongsToTheToken",
                 std::string("4\0"
                             "5",
                             3),
                 {ReadFails("Bad REAL input:  \"" +
                            std::string("4\0"
                                        "5",
                                        3) +
                            "\"")}},
        LineCase{"UnitGluedToANumberFails", "1.5mm 2", {ReadFails("Bad REAL input:  \"1.5mm\"")}},
        LineCase{"DecimalCommaFails", "1,5", {ReadFails("Bad REAL input:  \"1,5\"")}},
        LineCase{"ExponentForm", "-2.5E1 2.5e-1", {Reads(-25.0L), Reads(0.25L)}},
        LineCase{"FailureAfterGoodTokens",
                 "1 2 x3",
                 {Reads(1.0L), Reads(2.0L), ReadFails("Bad REAL input:  \"x3\"")}}),
    [](const ::testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

// The text "@#$" in pendingLine means that no new line is waiting, so the second read goes on with
// "2" and the rest is "3". A real line with just this text therefore can't be told from no line.
TEST(TokenReaderTest, PendingTextAtSignHashDollarKeepsThePreviousLineCurrent) {
  TokenReader reader;
  reader.pendingLine = "1 2 3";
  ExtReal value = 0.0L;
  ReadRealToken(reader, value);
  EXPECT_EQ(value, 1.0L);
  reader.pendingLine = "@#$";
  ReadRealToken(reader, value);
  EXPECT_EQ(value, 2.0L);
  std::string rest;
  RestOfLine(reader, rest);
  EXPECT_EQ(rest, "3");
}

TEST(TokenReaderTest, ANewLineDropsWhatWasLeftOfTheOldOne) {
  TokenReader reader;
  reader.pendingLine = "1 2 3";
  ExtReal value = 0.0L;
  ReadRealToken(reader, value);
  reader.pendingLine = "9";
  ReadRealToken(reader, value);
  EXPECT_EQ(value, 9.0L);
  // Without this reset the value would still be 9, and reading the token a second time would look
  // the same as leaving the target alone.
  value = kUntouched;
  ReadRealToken(reader, value);
  EXPECT_EQ(value, kUntouched);
}

// A new reader starts with the no-line text in pendingLine and nothing left to read, so a read
// returns quietly instead of failing on an empty token.
TEST(TokenReaderTest, NothingIsTakenBeforeTheFirstCall) {
  TokenReader reader;
  ExtReal value = kUntouched;
  ReadRealToken(reader, value);
  EXPECT_EQ(value, kUntouched);
  EXPECT_EQ(reader.pendingLine, "@#$");
}

TEST(TokenReaderTest, TakingALineResetsThePositionAndNextCharWalksIt) {
  TokenReader reader;
  reader.pendingLine = "a\tb";
  TakePendingLine(reader);
  // Taking the line puts the marker back; otherwise the next read would take the same line again
  // from its start.
  EXPECT_EQ(reader.pendingLine, "@#$");
  EXPECT_EQ(reader.currentLine, "a\tb");
  EXPECT_EQ(reader.linePos, 0);
  EXPECT_EQ(reader.lineLen, 3);
  EXPECT_FALSE(reader.lineDone);

  EXPECT_EQ(NextChar(reader), "a");
  EXPECT_FALSE(reader.lastBlank);
  // A blank, here the tab, comes back as an empty string with lastBlank set, so callers don't need
  // to tell tabs from spaces.
  EXPECT_EQ(NextChar(reader), "");
  EXPECT_TRUE(reader.lastBlank);
  EXPECT_FALSE(reader.lineDone);
  EXPECT_EQ(NextChar(reader), "b");
  EXPECT_EQ(reader.linePos, 3);
  // lineDone turns true together with the last character, not on a further call. This is why a
  // single trailing blank leaves no empty token behind.
  EXPECT_TRUE(reader.lineDone);

  reader.pendingLine = "";
  TakePendingLine(reader);
  EXPECT_EQ(reader.lineLen, 0);
  // An empty line is done as soon as it is taken, so reads and rests leave their targets without a
  // call to NextChar.
  EXPECT_TRUE(reader.lineDone);
}

// The text has 254 + 5 = 259 characters; the last four are dropped without an error, so the token
// reads as 1 and not 12345.
TEST(TokenReaderTest, ALongerPendingTextIsCutTo255Characters) {
  TokenReader reader;
  // The 255th character is the first digit of 12345.
  reader.pendingLine = std::string(254, ' ') + "12345";
  ExtReal value = 0.0L;
  ReadRealToken(reader, value);
  EXPECT_EQ(value, 1.0L);
  EXPECT_EQ(reader.lineLen, 255);
}

struct ConvertCase {
  const char* text;
  bool converts;
  ExtReal value;  // when it converts; compared exactly
};

// These cases have no names of their own, so the text identifies a failing one; the quotes make
// the blank in " 5" and "5 " visible.
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ConvertRealTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertRealTest, AcceptsExactlyThePlainDecimalForm) {
  ExtReal value = kUntouched;
  bool converts = ConvertReal(GetParam().text, value);
  EXPECT_EQ(converts, GetParam().converts);
  if (GetParam().converts) {
    // The compiler's rounding of the literal is the independent reference.
    EXPECT_EQ(value, GetParam().value);
  } else {
    // A refused text must not store anything, not even a partial value such as the 1.5 of "1.5mm".
    EXPECT_EQ(value, kUntouched);
  }
}

constexpr ExtReal kLargest = std::numeric_limits<ExtReal>::max();

// Range errors are treated unequally: too small a number converts, to a subnormal or zero, while
// too large a one is refused. "1.2e4932" lies just above kLargest and fails, but "0e99999" is zero
// whatever its exponent. Names for infinity and NaN, hexadecimal forms and surrounding blanks,
// some of which strtold would take, are refused too.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConvertRealTest,
    ::testing::Values(ConvertCase{"1.5", true, 1.5L}, ConvertCase{"-2.5E1", true, -25.0L},
                      ConvertCase{"+.5", true, 0.5L}, ConvertCase{"5.", true, 5.0L},
                      ConvertCase{"5.e1", true, 50.0L}, ConvertCase{"1e+3", true, 1000.0L},
                      ConvertCase{"0.1", true, 0.1L}, ConvertCase{"1E-2", true, 0.01L},
                      ConvertCase{"2438.482", true, 2438.482L},
                      ConvertCase{"12345678901234567890123", true, 12345678901234567890123.0L},
                      ConvertCase{"007", true, 7.0L},
                      ConvertCase{"1.18973149535723176502e4932", true, kLargest},
                      ConvertCase{"1e4932", true, 1e4932L},
                      // Underflow: rounded to the nearest subnormal, or to zero.
                      ConvertCase{"4e-4951", true, std::numeric_limits<ExtReal>::denorm_min()},
                      ConvertCase{"1e-5000", true, 0.0L}, ConvertCase{"0e99999", true, 0.0L},
                      ConvertCase{"1e5000", false, 0.0L}, ConvertCase{"-1e5000", false, 0.0L},
                      ConvertCase{"1.2e4932", false, 0.0L},
                      ConvertCase{"1e99999999999999999999", false, 0.0L},
                      ConvertCase{"1.5mm", false, 0.0L}, ConvertCase{"1,5", false, 0.0L},
                      ConvertCase{"nan", false, 0.0L}, ConvertCase{"NAN", false, 0.0L},
                      ConvertCase{"inf", false, 0.0L}, ConvertCase{"-Infinity", false, 0.0L},
                      ConvertCase{"0x1p3", false, 0.0L}, ConvertCase{"0x10", false, 0.0L},
                      ConvertCase{"", false, 0.0L}, ConvertCase{".", false, 0.0L},
                      ConvertCase{"+", false, 0.0L}, ConvertCase{"-", false, 0.0L},
                      ConvertCase{"e5", false, 0.0L}, ConvertCase{".e5", false, 0.0L},
                      ConvertCase{"5e", false, 0.0L}, ConvertCase{"5e+", false, 0.0L},
                      ConvertCase{"1d5", false, 0.0L}, ConvertCase{"--5", false, 0.0L},
                      ConvertCase{"1.2.3", false, 0.0L}, ConvertCase{" 5", false, 0.0L},
                      ConvertCase{"5 ", false, 0.0L}, ConvertCase{"5\t", false, 0.0L}));

TEST(ConvertRealTest, MinusZeroKeepsItsSign) {
  ExtReal value = kUntouched;
  ASSERT_TRUE(ConvertReal("-0", value));
  EXPECT_EQ(value, 0.0L);
  // Needed besides the comparison, since -0 and 0 compare equal.
  EXPECT_TRUE(std::signbit(value));
}

// Converts texts that overflow, underflow and round inside the C library with
// the program's traps on, then does x87 arithmetic; exits 0 if all went right.
[[noreturn]] void ConvertWithTrapsOnAndExit() {
  // The traps stay on for the rest of the process, so this function has to run in the child
  // process of a death test, away from the other tests.
  EnableFloatingPointTraps();
  ExtReal value = 0.0L;
  // The order matters at the end: the last conversion leaves the largest finite number in value,
  // so half of it is finite and above zero. Had the underflowing text come last, a correct result
  // could be zero after halving.
  bool ok = !ConvertReal("1e5000", value) && !ConvertReal("-1e99999", value) &&
            ConvertReal("1e-5000", value) && ConvertReal("4e-4951", value) &&
            ConvertReal("0.1", value) && ConvertReal("1.18973149535723176502e4932", value);
  // A stale exception flag would trap at the next x87 instruction.
  ExtReal half = value * 0.5L;
  std::exit(ok && half > 0.0L ? 0 : 1);
}

TEST(ConvertRealTest, RaisesNoTrapWhenTrapsAreOn) {
  // Any other way to end, be it a signal from a trap or status 1, fails the test. The empty
  // pattern accepts whatever is written to stderr.
  EXPECT_EXIT(ConvertWithTrapsOnAndExit(), ::testing::ExitedWithCode(0), "");
}

// start and stop are offsets into the text, with stop one past the last character that fits the
// syntax. complete says whether the characters between them form a whole number.
struct ScanCase {
  const char* text;
  std::size_t start;
  std::size_t stop;
  bool complete;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ScanDecimalTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanDecimalTest, StopsWhereTheNumberSyntaxEnds) {
  DecimalScan scan = ScanDecimal(GetParam().text);
  EXPECT_EQ(scan.start, GetParam().start);
  EXPECT_EQ(scan.stop, GetParam().stop);
  EXPECT_EQ(scan.complete, GetParam().complete);
}

// Only spaces are skipped in front: "  50" gives 2 and 4, while "\t50" stops at once, although the
// line tokenizer counts a tab as a blank. Text after the number is no error, so "50mm" is complete
// with stop 2, and a caller that wants nothing to follow has to check stop itself. A begun
// exponent is not given back: "5e+x" stops at 3 and is incomplete, rather than ending as 5 at 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScanDecimalTest,
    ::testing::Values(ScanCase{"50", 0, 2, true}, ScanCase{"  50", 2, 4, true},
                      ScanCase{"\t50", 0, 0, false}, ScanCase{"50 comment", 0, 2, true},
                      ScanCase{" 50\tx", 1, 3, true}, ScanCase{"50mm", 0, 2, true},
                      ScanCase{"word", 0, 0, false}, ScanCase{"", 0, 0, false},
                      ScanCase{"   ", 3, 3, false}, ScanCase{"-", 0, 1, false},
                      ScanCase{".", 0, 1, false}, ScanCase{"5e", 0, 2, false},
                      ScanCase{"5e+x", 0, 3, false}, ScanCase{"-1.5e-3 ", 0, 7, true},
                      ScanCase{"1.5.3", 0, 3, true}, ScanCase{".5", 0, 2, true}));

}  // namespace

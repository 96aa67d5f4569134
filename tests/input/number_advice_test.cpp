// What the reader says about a token that is not a number: the usual slips
// named with the text that would have been read.
#include "input/number_advice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds single tokens to WhyNotANumber and compares the whole returned text, so a changed word,
// quote or blank fails its row. A second test asks BeginsLikeANumber about the start of a text
// alone. The two are checked apart because they answer different questions: 50mm begins like a
// number, yet it also gets advice for not being one.
struct AdviceCase {
  std::string token;
  std::string advice;
};

// gtest calls this to show the parameter of a failed row; the quotes keep the empty token visible.
void PrintTo(const AdviceCase& c, std::ostream* os) { *os << '"' << c.token << '"'; }

class WhyNotANumberTest : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(WhyNotANumberTest, NamesTheSlip) {
  EXPECT_EQ(WhyNotANumber(GetParam().token), GetParam().advice);
}

// The last row checks the cut of a long token: 50 characters come back as the first 40 and three
// points, while the shorter tokens are quoted whole.
INSTANTIATE_TEST_SUITE_P(
    Tokens, WhyNotANumberTest,
    ::testing::Values(
        AdviceCase{"", "only blanks where a number should be"},
        AdviceCase{"203,2", "\"203,2\" has a decimal comma; write a point: 203.2"},
        AdviceCase{"-0,5", "\"-0,5\" has a decimal comma; write a point: -0.5"},
        AdviceCase{",5", "\",5\" has a decimal comma; write a point: .5"},
        // A comma that a point would not mend is no decimal comma.
        AdviceCase{"1,2,3", "\"1,2,3\" is not a number"},
        AdviceCase{"2,438.5", "\"2,438.5\" is not a number"},
        AdviceCase{"50mm",
                   "\"50mm\" has a unit after the number; write the number alone (50), "
                   "lengths are in mm"},
        AdviceCase{"1.5E2mm",
                   "\"1.5E2mm\" has a unit after the number; write the number alone "
                   "(1.5E2), lengths are in mm"},
        AdviceCase{"8in",
                   "\"8in\" has a unit after the number; write the number alone (8), "
                   "lengths are in mm: 1 in = 25.4 mm"},
        AdviceCase{"8\"",
                   "\"8\"\" has a unit after the number; write the number alone (8), "
                   "lengths are in mm: 1 in = 25.4 mm"},
        // A number followed by more than letters is no number with a unit.
        AdviceCase{"2.4.1", "\"2.4.1\" is not a number"},
        AdviceCase{"20-30", "\"20-30\" is not a number"},
        AdviceCase{"#",
                   "\"#\" is not a number, and '#' does not start a comment in a "
                   "measurement file"},
        AdviceCase{";zone",
                   "\";zone\" is not a number, and ';' does not start a comment in a "
                   "measurement file"},
        AdviceCase{"//",
                   "\"//\" is not a number, and '//' does not start a comment in a "
                   "measurement file"},
        AdviceCase{"moving", "\"moving\" is not a number"},
        AdviceCase{std::string(50, 'x'), "\"" + std::string(40, 'x') + "...\" is not a number"}));

TEST(BeginsLikeANumberTest, DigitsOrASignOrPointBeforeADigit) {
  // What follows the first digit does not count: 50mm, 50,8 and .5x pass although none of them is
  // a plain number.
  for (const char* yes : {"5", "50mm", "50,8", "-2", "+.5", ".5x"}) {
    EXPECT_TRUE(BeginsLikeANumber(yes)) << yes;
  }
  // A digit further on is not enough, as f/6 and #5 show, nor is a sign or point with no digit
  // behind it.
  for (const char* no : {"", "hole", "-", "+.", ".", "-x", "f/6", "#5"}) {
    EXPECT_FALSE(BeginsLikeANumber(no)) << no;
  }
}

}  // namespace

// The decimal-comma hint: which pair of a list reads like one number.
#include "input/decimal_comma.h"

#include <gtest/gtest.h>

namespace {

constexpr ListNumber kInteger{true, false};
constexpr ListNumber kNegativeInteger{true, true};
constexpr ListNumber kDecimal{false, false};

struct CommaCase {
  const char* name;
  std::vector<ListNumber> list;
  std::optional<std::size_t> pair;
};

void PrintTo(const CommaCase& c, std::ostream* os) { *os << c.name; }

class DecimalCommaTest : public ::testing::TestWithParam<CommaCase> {};

TEST_P(DecimalCommaTest, FindsTheFirstIntegerPair) {
  EXPECT_EQ(DecimalCommaPair(GetParam().list), GetParam().pair);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DecimalCommaTest,
    ::testing::Values(
        // [0,86, 2.5, 3.1]
        CommaCase{"AtTheStart", {kInteger, kInteger, kDecimal, kDecimal}, 0},
        // [2.5, 2438,5, 3.1]
        CommaCase{"InTheMiddle", {kDecimal, kInteger, kInteger, kDecimal}, 1},
        // [2.5, -0,5, 3.1]: the sign belongs to the whole number
        CommaCase{"NegativeWholePart", {kDecimal, kNegativeInteger, kInteger, kDecimal}, 1},
        // [2.5, 3, -5, 3.1]: a fraction has no sign
        CommaCase{"SignedSecondIsNoFraction",
                  {kDecimal, kInteger, kNegativeInteger, kDecimal},
                  std::nullopt},
        CommaCase{"NoPair", {kDecimal, kInteger, kDecimal, kInteger}, std::nullopt},
        // [1, 2, 3, 4]: integers alone were written so on purpose
        CommaCase{"IntegersAlone", {kInteger, kInteger, kInteger, kInteger}, std::nullopt},
        CommaCase{"Empty", {}, std::nullopt}),
    [](const ::testing::TestParamInfo<CommaCase>& p) { return std::string(p.param.name); });

}  // namespace

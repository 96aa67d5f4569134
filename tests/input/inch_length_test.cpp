// Inches to mm as decimals: each product worked by hand, as a literal that
// the compiler rounds once.
#include "input/inch_length.h"

#include <gtest/gtest.h>

namespace {

TEST(InchesToMm, IsTheDecimalProductRoundedOnce) {
  struct Case {
    ExtReal inches;
    ExtReal mm;
  };
  const Case cases[] = {{144.06L, 3659.124L}, {15.95L, 405.13L},
                        {7.98L, 202.692L},    {0.0815L, 2.0701L},
                        {-0.002L, -0.0508L},  {1000.125L, 25403.175L},
                        {1e-7L, 2.54e-6L},    {0.0L, 0.0L},
                        {96.0L, 2438.4L},     {123456789.5L, 3135802453.3L}};
  for (const Case& c : cases) {
    SCOPED_TRACE(double(c.inches));
    EXPECT_EQ(InchesToMm(c.inches), c.mm);
  }
}

// Plain multiplication misses some of them by a unit in the last place,
// which is what the decimal conversion is for.
TEST(InchesToMm, DiffersFromTheBinaryProductWhereThatRounds) {
  EXPECT_NE(144.06L * 25.4L, 3659.124L);
  EXPECT_EQ(InchesToMm(144.06L), 3659.124L);
}

}  // namespace

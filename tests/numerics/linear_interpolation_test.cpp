// Linear interpolation in a table: exact at the samples, linear between them,
// the end values outside, for any table read through callables.
#include "numerics/linear_interpolation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
  ExtReal r;
  ExtReal expected;
};

TEST(LinearAt, IsExactAtSamplesLinearBetweenAndHoldsItsEndsOutside) {
  const std::vector<ExtReal> x = {1.0L, 2.0L, 4.0L, 8.0L};
  const std::vector<ExtReal> y = {10.0L, 20.0L, 0.0L, -8.0L};
  const auto at = [&](ExtReal r) {
    return LinearAt(
        x.size(), [&](std::size_t i) { return x[i]; }, [&](std::size_t i) { return y[i]; }, r);
  };
  const Case cases[] = {{0.0L, 10.0L}, {1.0L, 10.0L}, {1.5L, 15.0L}, {2.0L, 20.0L},
                        {3.0L, 10.0L}, {6.0L, -4.0L}, {8.0L, -8.0L}, {9.0L, -8.0L}};
  for (const Case& c : cases) {
    EXPECT_EQ(at(c.r), c.expected) << "r = " << double(c.r);
  }
}

TEST(LinearAt, AOneSampleTableIsConstant) {
  const auto x = [](std::size_t) { return 3.0L; };
  const auto y = [](std::size_t) { return 0.75L; };
  for (ExtReal r : {-1.0L, 3.0L, 5.0L}) EXPECT_EQ(LinearAt(1, x, y, r), 0.75L);
}

}  // namespace

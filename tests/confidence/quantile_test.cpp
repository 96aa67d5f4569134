// Sample quantiles by interpolation between order statistics, by hand.
#include "confidence/quantile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Row {
  std::vector<ExtReal> sorted;
  ExtReal p;
  ExtReal expected;
};

TEST(SortedQuantile, InterpolatesBetweenOrderStatistics) {
  const Row rows[] = {
      {{1.0L, 2.0L, 3.0L, 4.0L}, 0.5L, 2.5L},    // median of an even count
      {{1.0L, 2.0L, 3.0L, 4.0L}, 0.0L, 1.0L},    // the smallest
      {{1.0L, 2.0L, 3.0L, 4.0L}, 1.0L, 4.0L},    // the largest
      {{1.0L, 2.0L, 3.0L, 4.0L}, 0.25L, 1.75L},  // h = 0.75
      {{0.0L, 10.0L, 20.0L}, 0.5L, 10.0L},       // median of an odd count
      {{0.0L, 10.0L, 20.0L}, 0.75L, 15.0L},      // h = 1.5
      {{7.0L}, 0.1L, 7.0L},                      // one value
      {{5.0L, 5.0L, 9.0L}, 0.25L, 5.0L},         // ties
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SortedQuantile(row.sorted, row.p), row.expected)
        << "p = " << double(row.p) << " of " << row.sorted.size() << " values";
  }
}

TEST(SortedQuantile, TenthOfTenValuesLiesBetweenTheFirstTwo) {
  std::vector<ExtReal> v;
  for (int i = 1; i <= 10; ++i) v.push_back(ExtReal(i));
  // h = 9 * 0.1 = 0.9: 1 + 0.9 (2 - 1), to the rounding of 0.1 and of h.
  const ExtReal tolerance = 16.0L * std::numeric_limits<ExtReal>::epsilon();
  EXPECT_LE(std::fabs(SortedQuantile(v, 0.1L) - 1.9L), tolerance);
  EXPECT_LE(std::fabs(SortedQuantile(v, 0.9L) - 9.1L), 9.1L * tolerance);
}

}  // namespace

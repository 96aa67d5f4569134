// Sample quantiles by interpolation between order statistics, by hand.
#include "confidence/quantile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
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

// Selection gives the sorted sample's quantiles bit for bit, whatever the
// order of the values and however many there are, with ties, zeros of both
// signs, and probabilities that read the same or neighbouring positions.
TEST(SelectQuantiles, GivesTheBitsOfTheSortedSamplesQuantiles) {
  const std::vector<std::vector<ExtReal>> probabilities = {
      {0.025L, 0.1L, 0.5L, 0.9L, 0.975L}, {0.1L, 0.9L}, {0.5L}, {0.0L, 1.0L},
      {0.5L, 0.5L, 0.5000001L},           {0.95L}};
  std::mt19937 random(7);
  std::normal_distribution<double> normal;
  for (const int n : {1, 2, 3, 4, 10, 999, 1000, 2000}) {
    for (const int kind : {0, 1, 2}) {
      std::vector<ExtReal> values;
      for (int i = 0; i < n; ++i) {
        const ExtReal v = ExtReal(normal(random)) / 3.0L;
        // kind 1: few distinct values (ties); kind 2: zeros of both signs among them.
        if (kind == 0) values.push_back(v);
        if (kind == 1) values.push_back(std::round(v * 2.0L));
        if (kind == 2) values.push_back(i % 3 == 0 ? (i % 2 == 0 ? 0.0L : -0.0L) : v);
      }
      std::vector<ExtReal> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      for (const std::vector<ExtReal>& p : probabilities) {
        std::vector<ExtReal> shuffled = values;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        std::vector<ExtReal> q(p.size());
        SelectQuantiles(shuffled, p, q);
        for (std::size_t j = 0; j < p.size(); ++j) {
          const ExtReal expected = SortedQuantile(sorted, p[j]);
          EXPECT_EQ(std::memcmp(&q[j], &expected, 10), 0)
              << "n " << n << ", kind " << kind << ", p " << double(p[j]) << ": " << double(q[j])
              << " against " << double(expected);
        }
      }
    }
  }
}

}  // namespace

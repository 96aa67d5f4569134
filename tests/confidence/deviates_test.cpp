// The deviates of the Monte Carlo against their distributions: the share of
// draws below known quantiles of the normal, Student-t and chi-square laws,
// each with a binomial tolerance of four standard deviations, and the
// independence of the keys.
#include "confidence/deviates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

namespace {

constexpr int kDraws = 20000;

// Within four binomial standard deviations of the expected share p.
void ExpectShare(int count, ExtReal p, const char* what) {
  const ExtReal expected = p * kDraws;
  const ExtReal sd = std::sqrt(kDraws * p * (1.0L - p));
  EXPECT_LE(std::fabs(ExtReal(count) - expected), 4.0L * sd)
      << what << ": " << count << " of " << kDraws << ", expected " << double(expected);
}

struct QuantileRow {
  const char* name;
  int nu;    // 0: normal
  double q;  // the quantile
  double p;  // P(X <= q)
};

// Normal quantiles and those of Student's t (standard tables).
constexpr QuantileRow kQuantiles[] = {
    {"normal 10 %", 0, -1.2815516, 0.1},    {"normal 50 %", 0, 0.0, 0.5},
    {"normal 90 %", 0, 1.2815516, 0.9},     {"normal 97.5 %", 0, 1.9599640, 0.975},
    {"t(3) 90 %", 3, 1.6377444, 0.9},       {"t(3) 97.5 %", 3, 3.1824463, 0.975},
    {"t(3) 2.5 %", 3, -3.1824463, 0.025},   {"t(12) 90 %", 12, 1.3562173, 0.9},
    {"t(12) 97.5 %", 12, 2.1788128, 0.975}, {"t(1) 75 %", 1, 1.0, 0.75},
};

// A Student-t deviate as the Monte Carlo forms it: a normal deviate of one
// series times the scale of another.
ExtReal StudentDeviate(std::uint64_t trial, int nu) {
  const ExtReal normal = NormalDeviate({7, trial, 3, DeviateStream::axialNormal}, 0);
  return normal * StudentScale({7, trial, 0, DeviateStream::axialChiSquare}, nu);
}

TEST(Deviates, FollowTheirDistributionAtKnownQuantiles) {
  for (const QuantileRow& row : kQuantiles) {
    int below = 0;
    for (int i = 0; i < kDraws; ++i) {
      if (StudentDeviate(std::uint64_t(i), row.nu) <= ExtReal(row.q)) ++below;
    }
    ExpectShare(below, ExtReal(row.p), row.name);
  }
}

TEST(Deviates, EveryIndexOfASeriesIsNormal) {
  // The four outputs of a block come from two Box-Muller pairs, cosine and
  // sine; each index on its own must be standard normal.
  for (std::uint64_t index = 0; index < 4; ++index) {
    int below = 0;
    ExtReal sum = 0.0L;
    ExtReal squares = 0.0L;
    for (int i = 0; i < kDraws; ++i) {
      const ExtReal x =
          NormalDeviate({11, std::uint64_t(i), 1, DeviateStream::lateralNormal}, index);
      if (x <= 1.2815516L) ++below;
      sum += x;
      squares += x * x;
    }
    ExpectShare(below, 0.9L, "index below 1.2816");
    EXPECT_LE(std::fabs(sum / kDraws), 4.0L / std::sqrt(ExtReal(kDraws))) << "index " << index;
    // The variance of a sample variance of normals is 2 / n.
    EXPECT_LE(std::fabs(squares / kDraws - 1.0L), 4.0L * std::sqrt(2.0L / kDraws))
        << "index " << index;
  }
}

TEST(Deviates, ChiSquareHasMeanNuAndVarianceTwoNu) {
  for (const int nu : {1, 4, 5, 23}) {
    ExtReal sum = 0.0L;
    ExtReal squares = 0.0L;
    for (int i = 0; i < kDraws; ++i) {
      const ExtReal x =
          ChiSquareDeviate({3, std::uint64_t(i), 0, DeviateStream::axialChiSquare}, nu);
      sum += x;
      squares += x * x;
    }
    const ExtReal mean = sum / kDraws;
    const ExtReal variance = squares / kDraws - mean * mean;
    EXPECT_LE(std::fabs(mean - nu), 4.0L * std::sqrt(2.0L * nu / kDraws)) << "nu " << nu;
    // Relative error of a sample variance: about sqrt((kurtosis - 1) / n), the
    // kurtosis of chi-square being 3 + 12 / nu.
    EXPECT_LE(std::fabs(variance / (2.0L * nu) - 1.0L),
              4.0L * std::sqrt((2.0L + 12.0L / nu) / kDraws))
        << "nu " << nu;
  }
}

TEST(Deviates, KnownSigmaKeepsTheNormalDeviate) {
  EXPECT_EQ(StudentScale({5, 9, 0, DeviateStream::axialChiSquare}, 0), 1.0L);
}

TEST(Deviates, AreAFunctionOfTheirKeyAlone) {
  const DeviateKey key{42, 17, 3, DeviateStream::axialNormal};
  const ExtReal first = NormalDeviate(key, 5);
  NormalDeviate({42, 18, 3, DeviateStream::axialNormal}, 5);
  EXPECT_EQ(NormalDeviate(key, 5), first);
  // Changing any part of the key or the index gives another number.
  std::set<ExtReal> seen = {first};
  seen.insert(NormalDeviate({43, 17, 3, DeviateStream::axialNormal}, 5));
  seen.insert(NormalDeviate({42, 18, 3, DeviateStream::axialNormal}, 5));
  seen.insert(NormalDeviate({42, 17, 4, DeviateStream::axialNormal}, 5));
  seen.insert(NormalDeviate({42, 17, 3, DeviateStream::lateralNormal}, 5));
  seen.insert(NormalDeviate(key, 4));
  seen.insert(NormalDeviate(key, 9));
  EXPECT_EQ(seen.size(), 7u);
}

}  // namespace

TEST(Deviates, ADeviateAloneHasTheBitsOfItsBlock) {
  // A chi-square deviate of nu degrees sums the squares of the first nu
  // deviates of its series, formed a block of four at a time; a normal
  // deviate is formed alone. Each partial sum must agree to the last bit, so
  // every index is the same deviate, whichever way it is read.
  for (int i = 0; i < 2000; ++i) {
    const DeviateKey key = {5, std::uint64_t(i), std::uint64_t(i % 9), DeviateStream::rocNormal};
    ExtReal sum = 0.0L;
    for (int nu = 1; nu <= 8; ++nu) {
      const ExtReal x = NormalDeviate(key, std::uint64_t(nu - 1));
      sum += x * x;
      ASSERT_EQ(sum, ChiSquareDeviate(key, nu)) << "trial " << i << ", nu " << nu;
    }
  }
}

/*
 * Checks a quadrature rule on [-1, 1] in two ways: its weighted sums against exact integrals of
 * powers, and the order and placing of its nodes.
 */
#include "images/gauss_legendre.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The n-point rule integrates x^k exactly for k <= 2n - 1: 2 / (k + 1) for
// even k, 0 for odd k.
TEST(GaussLegendreRule, IntegratesPolynomialsUpToDegreeTwoNMinusOne) {
  for (int n : {1, 2, 3, 8, 24, 61}) {
    const GaussLegendreRule rule = MakeGaussLegendreRule(n);
    for (int k = 0; k <= 2 * n - 1; ++k) {
      ExtReal sum = 0.0L;
      for (std::size_t i = 0; i < rule.nodes.size(); ++i) {
        // pow gives 1 for k = 0 even at a zero node, so that pass checks that the weights sum to
        // 2.
        sum += rule.weights[i] * std::pow(rule.nodes[i], ExtReal(k));
      }
      const ExtReal exact = k % 2 == 0 ? 2.0L / ExtReal(k + 1) : 0.0L;
      EXPECT_NEAR(double(sum), double(exact), 1e-15) << "n = " << n << ", x^" << k;
    }
  }
}

TEST(GaussLegendreRule, NodesAscendInsideTheInterval) {
  const GaussLegendreRule rule = MakeGaussLegendreRule(33);
  EXPECT_GT(rule.nodes.front(), -1.0L);
  EXPECT_LT(rule.nodes.back(), 1.0L);
  for (std::size_t i = 1; i < rule.nodes.size(); ++i) EXPECT_LT(rule.nodes[i - 1], rule.nodes[i]);
  // An odd count has a middle node, index 16 of 33, which must be exactly zero.
  EXPECT_EQ(rule.nodes[16], 0.0L);
}

}  // namespace

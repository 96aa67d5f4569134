/*
 * Checks a quadrature rule that carries a cosine substitution's values beside its nodes, and the
 * store that keeps one such rule per node count and lends it by reference. The store's tests
 * compare addresses, so a rule must stay where it is while other counts are added, even when
 * several threads ask at once.
 */
#include "images/transfer_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "images/gauss_legendre.h"

namespace {

TEST(TransferRule, HoldsTheRuleAndItsSubstitutionAtEachNode) {
  for (int n : {1, 2, 24, 36, 160}) {
    const TransferRule made = MakeTransferRule(n);
    const GaussLegendreRule rule = MakeGaussLegendreRule(n);
    ASSERT_EQ(made.rule.nodes, rule.nodes) << n << " nodes";
    ASSERT_EQ(made.rule.weights, rule.weights) << n << " nodes";
    // The loop below indexes these by node, so a wrong size has to end the test here.
    ASSERT_EQ(made.rise.size(), rule.nodes.size());
    ASSERT_EQ(made.slope.size(), rule.nodes.size());
    for (std::size_t i = 0; i < rule.nodes.size(); ++i) {
      // x = p + (q - p) rise / 2 runs from p to q as the node runs from -1 to 1.
      const ExtReal angle = std::numbers::pi_v<ExtReal> * (rule.nodes[i] + 1.0L) / 2.0L;
      EXPECT_NEAR(double(made.rise[i]), double(1.0L - std::cos(angle)), 1e-18) << n << ", " << i;
      EXPECT_NEAR(double(made.slope[i]), double(std::sin(angle)), 1e-18) << n << ", " << i;
      // The nodes lie strictly inside (-1, 1), so the angle stays strictly between 0 and pi; for n
      // = 1 the node 0 gives pi / 2, with rise and slope both 1.
      EXPECT_GT(made.rise[i], 0.0L);
      EXPECT_LT(made.rise[i], 2.0L);
      EXPECT_GT(made.slope[i], 0.0L);
    }
  }
}

TEST(TransferRules, HandEachCountItsOneRuleEqualToAFreshOne) {
  TransferRules rules;
  // The second 24 asks for a rule already kept, after 36 was added.
  for (int n : {24, 36, 24, 160, 1}) {
    const TransferRule& kept = rules.ForNodes(n);
    const TransferRule fresh = MakeTransferRule(n);
    EXPECT_EQ(kept.rule.nodes, fresh.rule.nodes) << n;
    EXPECT_EQ(kept.rule.weights, fresh.rule.weights) << n;
    EXPECT_EQ(kept.rise, fresh.rise) << n;
    EXPECT_EQ(kept.slope, fresh.slope) << n;
    EXPECT_EQ(&kept, &rules.ForNodes(n)) << n;
  }
}

// Threads asking for the same counts at once all get the one rule of each.
TEST(TransferRules, ThreadsAskingAtOnceShareOneRule) {
  TransferRules rules;
  constexpr int kThreads = 8;
  std::vector<const TransferRule*> seen(kThreads * 3);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread writes only its own three slots (thread 2 fills 6 to 8), so the vector needs
      // no lock.
      for (int k = 0; k < 3; ++k) seen[std::size_t(t * 3 + k)] = &rules.ForNodes(36 + 12 * k);
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(seen[std::size_t(t * 3 + k)], &rules.ForNodes(36 + 12 * k));
  }
  EXPECT_EQ(rules.ForNodes(48).rule.nodes.size(), 48u);
}

}  // namespace

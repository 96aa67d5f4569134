#include "images/transfer_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "images/mtf.h"
#include "images/radial_wavefront.h"
#include "images/transfer_rules.h"

namespace {

// A reduction's grid of a 16-inch mirror, with or without a hole, carrying a
// zone and a turned edge of about `waves` P-V.
RadialWavefront Mirror(ExtReal b, ExtReal waves) {
  std::vector<ExtReal> r;
  std::vector<ExtReal> e;
  for (ExtReal y = b; y <= 203.2L; y = y + 1.0L) r.push_back(y);
  r.push_back(203.2L);
  for (ExtReal y : r) {
    const ExtReal rho = y / 203.2L;
    e.push_back(waves * 275e-6L * (std::pow(rho, 8.0L) - 0.5L * std::sin(6.0L * rho)));
  }
  return WavefrontOfSurfaceError(r, e, 550e-6L);
}

// The plan's sums are the transfer's own, to the bit, for every frequency
// (the panels change where the shifted pupils' edges cross), with and
// without an obstruction, for several node counts; a flat wavefront's plan
// reads no samples and gives the flat transfer.
TEST(TransferPlan, GivesTheTransfersOwnBits) {
  for (ExtReal b : {0.0L, 40.0L}) {
    for (ExtReal waves : {0.3L, 1.7L, 4.0L}) {
      const RadialWavefront w = Mirror(b, waves);
      for (int n : {24, 48}) {
        const TransferRule rule = MakeTransferRule(n);
        for (ExtReal s : {-0.1L, 0.0L, 0.05L, 0.2L, 0.25L, 0.5L, 0.8L, 1.0L}) {
          const TransferPlan plan = MakeTransferPlan(rule, w.rho, s, false);
          const ExtReal want = OpticalTransferByRule(w, rule, s);
          EXPECT_EQ(PlannedTransfer(plan, w.waves, false), want)
              << "b " << double(b) << ", " << double(waves) << " waves, " << n << " nodes, s "
              << double(s);
        }
      }
    }
    const RadialWavefront flat = PerfectWavefront(b / 203.2L);
    const TransferRule rule = MakeTransferRule(24);
    for (ExtReal s : {0.2L, 0.5L}) {
      const TransferPlan plan = MakeTransferPlan(rule, flat.rho, s, true);
      EXPECT_TRUE(plan.readings.empty());
      EXPECT_EQ(PlannedTransfer(plan, flat.waves, true), OpticalTransfer(flat, s));
    }
  }
}

// A store hands out the plan made for the first samples it saw, and none for
// other samples or another frequency under the same name.
TEST(TransferRules, PlanOnlyTheSamplesTheyWereMadeFor) {
  TransferRules rules;
  const RadialWavefront whole = Mirror(0.0L, 1.0L);
  const RadialWavefront holed = Mirror(40.0L, 1.0L);
  const TransferPlan* plan = rules.PlanFor(36, 0, whole.rho, 0.2L);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(rules.PlanFor(36, 0, whole.rho, 0.2L), plan);
  EXPECT_EQ(rules.PlanFor(36, 0, holed.rho, 0.2L), nullptr);
  EXPECT_EQ(rules.PlanFor(36, 0, whole.rho, 0.5L), nullptr);
  EXPECT_NE(rules.PlanFor(36, 1, holed.rho, 0.5L), nullptr);
}

}  // namespace

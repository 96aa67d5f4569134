#include "images/transfer_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "images/mtf.h"
#include "images/radial_wavefront.h"
#include "images/transfer_rules.h"
#include "support/same_bits.h"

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
      EXPECT_TRUE(plan.inside.lo.empty() && plan.inside.f.empty() && plan.edge.empty());
      EXPECT_EQ(PlannedTransfer(plan, flat.waves, true), OpticalTransfer(flat, s));
    }
  }
}

// The sums read the samples inside them without asking which case each
// reading is, and, where the samples are neither too large nor tiny, take
// them four times over and skip the test of each phase difference's size;
// none of it may change a bit. Samples that make every such case matter:
// zeros of either sign among quarter waves, exact quarter waves alone (a
// cosine of +0; a wavefront of zeros alone is flat, whose transfer reads no
// samples), a NaN and an infinity inside the samples, values at the size up
// to which the test is skipped, just past it, far past the cosine's own
// reach, and tiny and subnormal ones, with and without an obstruction.
TEST(TransferPlan, KeepsTheTransfersBitsForAwkwardSamples) {
  constexpr ExtReal kNaN = std::numeric_limits<ExtReal>::quiet_NaN();
  constexpr ExtReal kInf = std::numeric_limits<ExtReal>::infinity();
  struct Row {
    std::string name;
    ExtReal (*wave)(std::size_t i);
  };
  const Row rows[] = {
      {"signed zeros",
       [](std::size_t i) {
         constexpr ExtReal kCycle[] = {-0.0L, 0.0L, 0.25L, -0.0L, -0.25L};
         return kCycle[i % 5];
       }},
      {"quarter waves", [](std::size_t i) { return 0.25L * ExtReal(i % 7); }},
      {"a NaN", [](std::size_t i) { return i == 120 ? kNaN : 0.001L * ExtReal(i); }},
      {"an infinity", [](std::size_t i) { return i == 150 ? -kInf : 0.001L * ExtReal(i); }},
      {"at the skip's bound", [](std::size_t i) { return i % 2 == 0 ? 0x1p37L : -0x1p37L; }},
      {"past the skip's bound",
       [](std::size_t i) { return 0x1p37L + 0x1p-26L * ExtReal(i % 5 + 1); }},
      {"past the reach", [](std::size_t i) { return 1.0e13L * ExtReal(i % 3) - 0.3L; }},
      {"tiny and subnormal",
       [](std::size_t i) {
         constexpr ExtReal kCycle[] = {0x1p-9000L, -0x1p-16400L, 0.001L, 0x1.8p-16390L, 0.0L};
         return kCycle[i % 5];
       }},
  };
  // Samples that stop short of the rim give the sums readings past the last
  // one (the only ones a reduction's grid, sampled to the rim, never gives).
  RadialWavefront shortOfTheRim = Mirror(0.0L, 1.0L);
  shortOfTheRim.rho.resize(160);
  shortOfTheRim.waves.resize(160);
  for (RadialWavefront w : {Mirror(0.0L, 1.0L), Mirror(40.0L, 1.0L), shortOfTheRim}) {
    const ExtReal b = w.rho.front();
    const TransferRule rule = MakeTransferRule(24);
    for (const Row& row : rows) {
      for (std::size_t i = 0; i < w.waves.size(); ++i) w.waves[i] = row.wave(i);
      for (ExtReal s : {0.2L, 0.5L}) {
        const TransferPlan plan = MakeTransferPlan(rule, w.rho, s, false);
        const ExtReal got = PlannedTransfer(plan, w.waves, false);
        const ExtReal want = OpticalTransferByRule(w, rule, s);
        EXPECT_TRUE(SameBits(got, want)) << row.name << ", b " << double(b) << ", s " << double(s)
                                         << ": " << double(got) << " for " << double(want);
      }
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

// The perfect wavefront's transfer, kept from the first call and formed afresh
// for another obstruction, node count or frequency, is the direct transfer's.
TEST(TransferRules, KeepThePerfectTransferOfTheFirstObstruction) {
  TransferRules rules;
  struct Row {
    int n;
    int which;
    ExtReal eps;
    ExtReal s;
  };
  const Row rows[] = {{24, 0, 0.2L, 0.2L},  {24, 0, 0.2L, 0.2L}, {24, 0, 0.0L, 0.2L},
                      {36, 0, 0.2L, 0.2L},  {24, 0, 0.2L, 0.5L}, {24, 1, 0.0L, 0.5L},
                      {24, 1, -0.0L, 0.5L}, {24, 1, 0.3L, 0.5L}};
  for (const Row& row : rows) {
    const ExtReal want =
        OpticalTransferByRule(PerfectWavefront(row.eps), rules.ForNodes(row.n), row.s);
    EXPECT_TRUE(SameBits(rules.PerfectTransfer(row.n, row.which, row.eps, row.s), want))
        << row.n << " nodes, which " << row.which << ", eps " << double(row.eps) << ", s "
        << double(row.s);
  }
}

}  // namespace

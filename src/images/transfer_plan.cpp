// Laying out a transfer's nodes once, and the sums over them.
#include "images/transfer_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "numerics/wave_cosine.h"

namespace {

constexpr ExtReal kPi = std::numbers::pi_v<ExtReal>;

// RadialWavefront::At's choice of samples for t.
TransferPlan::Reading ReadingAt(const std::vector<ExtReal>& rho, ExtReal t) {
  using Reading = TransferPlan::Reading;
  if (rho.empty()) return {Reading::kZero, 0.0L};
  if (t <= rho.front()) return {Reading::kFront, 0.0L};
  if (t >= rho.back()) return {Reading::kBack, 0.0L};
  if (!(t > rho.front() && t < rho.back())) return {Reading::kNaN, 0.0L};
  const std::size_t hi = std::size_t(std::upper_bound(rho.begin(), rho.end(), t) - rho.begin());
  const std::size_t lo = hi - 1;
  return {std::int32_t(lo), (t - rho[lo]) / (rho[hi] - rho[lo])};
}

ExtReal Read(const std::vector<ExtReal>& waves, const TransferPlan::Reading& at) {
  using Reading = TransferPlan::Reading;
  switch (at.lo) {
    case Reading::kFront:
      return waves.front();
    case Reading::kBack:
      return waves.back();
    case Reading::kZero:
      return 0.0L;
    case Reading::kNaN:
      return std::numeric_limits<ExtReal>::quiet_NaN();
    default: {
      const auto lo = std::size_t(at.lo);
      return waves[lo] + (waves[lo + 1] - waves[lo]) * at.f;
    }
  }
}

}  // namespace

TransferPlan MakeTransferPlan(const TransferRule& transferRule, const std::vector<ExtReal>& rho,
                              ExtReal s, bool flat) {
  TransferPlan plan;
  plan.s = s;
  plan.eps = rho.empty() ? 0.0L : rho.front();
  plan.rho = rho;
  const GaussLegendreRule& rule = transferRule.rule;
  plan.weights = rule.weights;
  if (s <= 0.0L || s >= 1.0L) return plan;
  const ExtReal eps = plan.eps;
  const std::vector<ExtReal> cuts = TransferCuts(s, eps);
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const ExtReal p = cuts[k];
    const ExtReal q = cuts[k + 1];
    for (std::size_t i = 0; i < rule.nodes.size(); ++i) {
      TransferNode node;
      if (!TransferNodeAt(transferRule, p, q, i, s, eps, node)) continue;
      const ExtReal yhi = node.yhi;
      const ExtReal ylo = node.ylo;
      const ExtReal x1 = node.x1;
      const ExtReal x2 = node.x2;
      const ExtReal half = (yhi - ylo) / 2.0L;
      plan.columns.push_back({rule.weights[i], node.dxdu, half, yhi - ylo});
      if (flat) continue;
      // The radii from the two pupils' centres at the nodes across the shift.
      const ExtReal mid = (yhi + ylo) / 2.0L;
      for (std::size_t j = 0; j < rule.nodes.size(); ++j) {
        const ExtReal y = mid + half * rule.nodes[j];
        plan.readings.push_back(ReadingAt(rho, std::sqrt(x1 * x1 + y * y)));
        plan.readings.push_back(ReadingAt(rho, std::sqrt(x2 * x2 + y * y)));
      }
    }
    plan.panelEnd.push_back(plan.columns.size());
  }
  return plan;
}

ExtReal PlannedTransfer(const TransferPlan& plan, const std::vector<ExtReal>& waves, bool flat) {
  if (plan.s <= 0.0L) return 1.0L;
  if (plan.s >= 1.0L) return 0.0L;
  const std::size_t n = plan.weights.size();
  const ExtReal eps = plan.eps;
  ExtReal total = 0.0L;
  std::size_t c = 0;
  for (std::size_t end : plan.panelEnd) {
    ExtReal panel = 0.0L;
    for (; c < end; ++c) {
      const TransferPlan::Column& column = plan.columns[c];
      ExtReal height = column.height;
      if (!flat) {
        const TransferPlan::Reading* at = &plan.readings[2 * c * n];
        ExtReal sum = 0.0L;
        for (std::size_t j = 0; j < n; ++j, at += 2) {
          sum += plan.weights[j] * WaveCosine(Read(waves, at[0]) - Read(waves, at[1]));
        }
        height = sum * column.half;
      }
      // du = dt / 2 for the node t on [-1, 1].
      panel += column.weight * height * column.dxdu / 2.0L;
    }
    total += panel;
  }
  return total * 4.0L / (kPi * (1.0L - eps * eps));
}

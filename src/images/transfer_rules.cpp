// The store of rules and plans, each made on its first use.
#include "images/transfer_rules.h"

#include <cassert>

const TransferRule& TransferRules::ForNodes(int n) {
  assert(n >= 1 && n <= kMaxNodes);
  const auto at = std::size_t(n);
  std::call_once(made_[at],
                 [&] { rules_[at] = std::make_unique<const TransferRule>(MakeTransferRule(n)); });
  return *rules_[at];
}

TransferRules::TransferRules() = default;
TransferRules::~TransferRules() = default;

const TransferPlan* TransferRules::PlanFor(int n, int which, const std::vector<ExtReal>& rho,
                                           ExtReal s) {
  assert(n >= 1 && n <= kMaxNodes && which >= 0 && which < kPlannedFrequencies);
  const std::size_t at = std::size_t(n) * kPlannedFrequencies + std::size_t(which);
  std::call_once(planned_[at], [&] {
    plans_[at] = std::make_unique<const TransferPlan>(MakeTransferPlan(ForNodes(n), rho, s, false));
  });
  const TransferPlan& plan = *plans_[at];
  if (plan.s != s || plan.rho != rho) return nullptr;
  return &plan;
}

namespace {

// The flat wavefront's transfer: its plan reads no samples and sums the
// overlap's heights as the direct transfer of a flat wavefront does.
ExtReal FlatTransfer(const TransferRule& rule, ExtReal eps, ExtReal s) {
  return PlannedTransfer(MakeTransferPlan(rule, {eps, 1.0L}, s, true), {0.0L, 0.0L}, true);
}

}  // namespace

ExtReal TransferRules::PerfectTransfer(int n, int which, ExtReal eps, ExtReal s) {
  assert(n >= 1 && n <= kMaxNodes && which >= 0 && which < kPlannedFrequencies);
  const auto at = std::size_t(which);
  std::call_once(perfectMade_[at], [&] {
    perfect_[at] = {n, eps, s, FlatTransfer(ForNodes(n), eps, s)};
  });
  const KeptPerfect& kept = perfect_[at];
  // Equal obstructions of either sign of zero give the same transfer (eps
  // enters only squared and as s - eps, s + eps); a NaN matches none.
  if (kept.n == n && kept.eps == eps && kept.s == s) return kept.transfer;
  return FlatTransfer(ForNodes(n), eps, s);
}

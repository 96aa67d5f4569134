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

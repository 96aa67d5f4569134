// The quadrature rules of the pupil's autocorrelation and the plans of its
// transfers, made once for all the wavefronts that share them.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "images/transfer_plan.h"
#include "images/transfer_rule.h"
#include "numerics/ext_real.h"

// The rules of node counts 1 .. kMaxNodes, each made on its first use and
// kept: the transfers of many wavefronts (one per trial of the confidence
// statement) take their rule from here instead of finding its roots again,
// which costs about as much as the transfers themselves. Any number of
// threads may share one store; a rule, once handed out, never moves or
// changes while the store lives.
//
// Beside each rule the store keeps the plans (TransferPlan) of the transfers
// at two frequencies by that rule, for the samples of the first wavefront
// that asks: the trials of one measurement all sample their wavefronts on the
// same grid, so each of them pays for the phase terms alone. It keeps, too,
// the perfect pupil's transfers at those two frequencies, which all the
// trials' losses share.
class TransferRules {
 public:
  static constexpr int kMaxNodes = 160;
  static constexpr int kPlannedFrequencies = 2;

  TransferRules();
  ~TransferRules();
  TransferRules(const TransferRules&) = delete;
  TransferRules& operator=(const TransferRules&) = delete;

  // The rule of n nodes, 1 <= n <= kMaxNodes; a count outside that range is
  // a programmer error.
  const TransferRule& ForNodes(int n);

  // The plan of the transfer at s by the rule of n nodes for a wavefront that
  // is not flat, sampled at `rho`; `which` (0 .. kPlannedFrequencies - 1)
  // names the frequency, which must be s at every call. The plan is made for
  // the samples of the first call with this n and which; null if `rho` is not
  // those samples (the caller then forms the transfer itself).
  const TransferPlan* PlanFor(int n, int which, const std::vector<ExtReal>& rho, ExtReal s);

  // The transfer at s of the perfect (flat) wavefront of the obstruction eps
  // by the rule of n nodes, bit for bit OpticalTransferByRule's, which every
  // trial's losses divide by; `which` as for PlanFor. Kept from the first call
  // with this which; with another n, eps or s than that call's it is formed
  // afresh (by the same operations) and not kept.
  ExtReal PerfectTransfer(int n, int which, ExtReal eps, ExtReal s);

 private:
  static constexpr std::size_t kPlans = std::size_t(kMaxNodes + 1) * kPlannedFrequencies;
  std::array<std::once_flag, kMaxNodes + 1> made_;
  std::array<std::unique_ptr<const TransferRule>, kMaxNodes + 1> rules_;
  std::array<std::once_flag, kPlans> planned_;
  std::array<std::unique_ptr<const TransferPlan>, kPlans> plans_;
  struct KeptPerfect {
    int n = 0;
    ExtReal eps = 0.0L;
    ExtReal s = 0.0L;
    ExtReal transfer = 0.0L;
  };
  std::array<std::once_flag, kPlannedFrequencies> perfectMade_;
  std::array<KeptPerfect, kPlannedFrequencies> perfect_;
};

// The quadrature of the pupil's autocorrelation for each node count: the
// Gauss-Legendre rule with the panel substitution's cosine and sine at its
// nodes, which are the same in every panel, frequency and wavefront.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "images/gauss_legendre.h"
#include "numerics/ext_real.h"

// The n-point rule and, for each node t_i with u_i = (t_i + 1) / 2, the two
// factors of the substitution x = p + (q - p)(1 - cos(pi u)) / 2 that do not
// depend on the panel [p, q]: rise[i] = 1 - cos(pi u_i) and
// slope[i] = sin(pi u_i), formed with exactly the operations a transfer used
// to form at each node, so that a transfer reading them gets the same bits.
struct TransferRule {
  GaussLegendreRule rule;
  std::vector<ExtReal> rise;
  std::vector<ExtReal> slope;
};

// MakeGaussLegendreRule(n) with its substitution factors (n >= 1).
TransferRule MakeTransferRule(int n);

// The rules of node counts 1 .. kMaxNodes, each made on its first use and
// kept: the transfers of many wavefronts (one per trial of the confidence
// statement) take their rule from here instead of finding its roots again,
// which costs about as much as the transfers themselves. Any number of
// threads may share one store; a rule, once handed out, never moves or
// changes while the store lives.
class TransferRules {
 public:
  static constexpr int kMaxNodes = 160;

  // The rule of n nodes, 1 <= n <= kMaxNodes; a count outside that range is
  // a programmer error.
  const TransferRule& ForNodes(int n);

 private:
  std::array<std::once_flag, kMaxNodes + 1> made_;
  std::array<std::unique_ptr<const TransferRule>, kMaxNodes + 1> rules_;
};

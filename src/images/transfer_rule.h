// The quadrature of the pupil's autocorrelation for one node count: the
// Gauss-Legendre rule with the panel substitution's cosine and sine at its
// nodes, which are the same in every panel, frequency and wavefront.
#pragma once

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

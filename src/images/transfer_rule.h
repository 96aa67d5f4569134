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

// The cuts of [0, 1 - s] at which the overlap of the two pupils, shifted by
// -s and +s with the obstruction eps, changes its form: the panels of a
// transfer lie between consecutive cuts (0 < s < 1).
std::vector<ExtReal> TransferCuts(ExtReal s, ExtReal eps);

// Node i of the panel [p, q] along the shift: x, the substitution's dx/du and
// the overlap across the shift from ylo to yhi, with x1 = x + s and
// x2 = x - s the distances from the two pupils' centres. False where the two
// pupils do not overlap at x.
struct TransferNode {
  ExtReal x = 0.0L;
  ExtReal dxdu = 0.0L;
  ExtReal x1 = 0.0L;
  ExtReal x2 = 0.0L;
  ExtReal ylo = 0.0L;
  ExtReal yhi = 0.0L;
};
bool TransferNodeAt(const TransferRule& transferRule, ExtReal p, ExtReal q, std::size_t i,
                    ExtReal s, ExtReal eps, TransferNode& node);

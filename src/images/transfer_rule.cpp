// Gauss-Legendre rules with their substitution factors.
#include "images/transfer_rule.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Prepares the quadrature over the overlap of two shifted pupils: the substitution factors are
// computed once per rule, TransferCuts splits the shift axis into panels, and TransferNodeAt
// scales the factors to one panel. The sine factor falls to zero at panel ends, softening the
// height's square-root behaviour there.
TransferRule MakeTransferRule(int n) {
  constexpr ExtReal kPi = std::numbers::pi_v<ExtReal>;
  TransferRule made;
  made.rule = MakeGaussLegendreRule(n);
  made.rise.resize(made.rule.nodes.size());
  made.slope.resize(made.rule.nodes.size());
  for (std::size_t i = 0; i < made.rule.nodes.size(); ++i) {
    const ExtReal u = (made.rule.nodes[i] + 1.0L) / 2.0L;
    made.rise[i] = 1.0L - std::cos(kPi * u);
    made.slope[i] = std::sin(kPi * u);
  }
  return made;
}

std::vector<ExtReal> TransferCuts(ExtReal s, ExtReal eps) {
  const ExtReal xMax = 1.0L - s;
  // The last edge is where the outer circle meets the obstruction's. For s = 0.5, eps = 0.2 the
  // cuts are 0, 0.3, 0.48 and 0.5; s + eps = 0.7 exceeds xMax and is dropped.
  const ExtReal edges[] = {0.0L, xMax, s - eps, s + eps, (1.0L - eps * eps) / (4.0L * s)};
  std::vector<ExtReal> cuts;
  for (ExtReal e : edges) {
    if (e >= 0.0L && e <= xMax) cuts.push_back(e);
  }
  std::sort(cuts.begin(), cuts.end());
  // With eps = 0, s - eps and s + eps coincide and would leave a panel of zero width.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

bool TransferNodeAt(const TransferRule& transferRule, ExtReal p, ExtReal q, std::size_t i,
                    ExtReal s, ExtReal eps, TransferNode& node) {
  constexpr ExtReal kPi = std::numbers::pi_v<ExtReal>;
  node.x = p + (q - p) * transferRule.rise[i] / 2.0L;
  node.dxdu = (q - p) * kPi / 2.0L * transferRule.slope[i];
  node.x1 = node.x + s;
  node.x2 = node.x - s;
  const ExtReal top = 1.0L - node.x1 * node.x1;
  // Returns before the square root; yhi and ylo then keep their previous values.
  if (top <= 0.0L) return false;
  node.yhi = std::sqrt(top);
  const ExtReal bottom = eps * eps - node.x2 * node.x2;
  node.ylo = bottom > 0.0L ? std::sqrt(bottom) : 0.0L;
  // Past the 0.48 cut of that example the obstruction covers the whole overlap: at x = 0.49, yhi²
  // = 0.0199 but ylo² = 0.0399.
  return node.yhi > node.ylo;
}

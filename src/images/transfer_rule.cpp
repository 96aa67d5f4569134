// Gauss-Legendre rules with their substitution factors.
#include "images/transfer_rule.h"

#include <cmath>
#include <numbers>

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

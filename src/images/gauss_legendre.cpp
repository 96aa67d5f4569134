// Nodes and weights of the Gauss-Legendre rule by Newton's method on P_n,
// evaluated by its three-term recurrence.
#include "images/gauss_legendre.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// P_n(x) and its derivative, from (k + 1) P_(k+1) = (2k + 1) x P_k - k P_(k-1).
void Legendre(int n, ExtReal x, ExtReal& p, ExtReal& dp) {
  ExtReal p0 = 1.0L;
  ExtReal p1 = x;
  for (int k = 1; k < n; ++k) {
    const ExtReal p2 = (ExtReal(2 * k + 1) * x * p1 - ExtReal(k) * p0) / ExtReal(k + 1);
    p0 = p1;
    p1 = p2;
  }
  p = n == 0 ? 1.0L : p1;
  // P_n' = n (x P_n - P_(n-1)) / (x^2 - 1); the nodes lie strictly inside (-1, 1).
  dp = ExtReal(n) * (x * p1 - p0) / (x * x - 1.0L);
}

}  // namespace

GaussLegendreRule MakeGaussLegendreRule(int n) {
  GaussLegendreRule rule;
  rule.nodes.resize(std::size_t(n));
  rule.weights.resize(std::size_t(n));
  const ExtReal pi = std::numbers::pi_v<ExtReal>;
  for (int i = 0; i < (n + 1) / 2; ++i) {
    // The i-th largest root lies near cos(pi (i + 3/4) / (n + 1/2)).
    ExtReal x = std::cos(pi * (ExtReal(i) + 0.75L) / (ExtReal(n) + 0.5L));
    ExtReal p = 0.0L;
    ExtReal dp = 1.0L;
    for (int iteration = 0; iteration < 100; ++iteration) {
      Legendre(n, x, p, dp);
      const ExtReal step = p / dp;
      x -= step;
      if (std::fabs(step) <= 4.0L * std::numeric_limits<ExtReal>::epsilon()) break;
    }
    Legendre(n, x, p, dp);
    const ExtReal w = 2.0L / ((1.0L - x * x) * dp * dp);
    rule.nodes[std::size_t(n - 1 - i)] = x;
    rule.nodes[std::size_t(i)] = -x;
    rule.weights[std::size_t(n - 1 - i)] = w;
    rule.weights[std::size_t(i)] = w;
  }
  // The middle node of an odd rule is the origin exactly.
  if (n % 2 == 1) rule.nodes[std::size_t(n / 2)] = 0.0L;
  return rule;
}

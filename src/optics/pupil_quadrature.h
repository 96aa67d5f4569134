// Integration over the annulus b <= y <= a of values sampled on the radial
// grid: Simpson's rule over the whole 1 mm steps from the inner edge, the
// trapezoid rule on a whole step left over and on the final (short) step.
#pragma once

#include <array>
#include <cstddef>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// The rule on the grid profileR[0..M] of `state` (M = profileLast >= 1) for
// the samples f[0..M]. With W = M - 1 whole steps before the last one and P
// the largest even number not above W:
//   Simpson part   (f_0 + 4 f_1 + 2 f_2 + ... + 4 f_(P-1) + f_P) / 3, or 0
//                  when P = 0; the weighted terms are added left to right,
//                  each formed as weight times sample first;
//   leftover step  (f_(W-1) + f_W) / 2 when W is odd;
//   last step      (h_L / 2) (f_(M-1) + f_M), h_L = y_M - y_(M-1);
// and the three parts are added in that order to the Simpson part. Reads
// profileLast and profileR[M-1..M] only; f needs at least M + 1 samples.
ExtReal PupilQuadrature(const ReductionState& state, ConstRealView0 f);

// The same rule applied in one pass to N sample series at once: sample(i)
// returns the N values at grid point i and is called exactly once for each
// i = 0..M, in increasing order, so a caller whose samples are expensive (the
// far field, one Bessel value shared by two series) forms each only once.
// PupilQuadrature is this rule with N = 1: every series gets bit for bit the
// sum that PupilQuadrature gives on its samples.
template <std::size_t N, class Sample>
std::array<ExtReal, N> PupilRule(const ReductionState& state, Sample&& sample) {
  using Values = std::array<ExtReal, N>;
  const int m = state.profileLast;
  const int w = m - 1;
  const int p = w - w % 2;

  // f_P (the sample at P = 0 when there is no Simpson part) is also the first
  // sample of the leftover or of the last trapezoid.
  Values fP = sample(0);
  Values simpson{};
  if (p > 0) {
    Values acc = fP;
    for (int i = 1; i + 1 < p; i += 2) {
      const Values odd = sample(i);
      for (std::size_t c = 0; c < N; ++c) acc[c] = acc[c] + 4.0L * odd[c];
      const Values even = sample(i + 1);
      for (std::size_t c = 0; c < N; ++c) acc[c] = acc[c] + 2.0L * even[c];
    }
    const Values odd = sample(p - 1);
    for (std::size_t c = 0; c < N; ++c) acc[c] = acc[c] + 4.0L * odd[c];
    fP = sample(p);
    for (std::size_t c = 0; c < N; ++c) simpson[c] = (acc[c] + fP[c]) / 3.0L;
  }

  Values total = simpson;
  Values fMm1 = fP;  // f_(M-1): f_P when W is even, f_(P+1) when W is odd
  if (w % 2 != 0) {
    fMm1 = sample(p + 1);
    for (std::size_t c = 0; c < N; ++c) total[c] = total[c] + (fP[c] + fMm1[c]) / 2.0L;
  }
  const Values fM = sample(m);
  const ExtReal halfLastStep = (state.profileR[m] - state.profileR[m - 1]) / 2.0L;
  for (std::size_t c = 0; c < N; ++c) total[c] = total[c] + halfLastStep * (fMm1[c] + fM[c]);
  return total;
}

// The weights w[0..M] of the rule: PupilQuadrature(state, f) is the sum of
// w[i] f[i] (to rounding, the order of the additions aside), for a caller
// that applies the rule to many series of samples on one grid as dot
// products.
RealArray0 PupilWeights(const ReductionState& state);

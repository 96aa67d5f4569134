// Laying out a transfer's nodes once, and the sums over them.
#include "images/transfer_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "numerics/wave_cosine.h"

namespace {

constexpr ExtReal kPi = std::numbers::pi_v<ExtReal>;

using Reading = TransferPlan::Reading;

// RadialWavefront::At's choice of samples for t.
Reading ReadingAt(const std::vector<ExtReal>& rho, ExtReal t) {
  if (rho.empty()) return {Reading::kZero, 0.0L};
  if (t <= rho.front()) return {Reading::kFront, 0.0L};
  if (t >= rho.back()) return {Reading::kBack, 0.0L};
  if (!(t > rho.front() && t < rho.back())) return {Reading::kNaN, 0.0L};
  const std::size_t hi = std::size_t(std::upper_bound(rho.begin(), rho.end(), t) - rho.begin());
  const std::size_t lo = hi - 1;
  return {std::int32_t(lo), (t - rho[lo]) / (rho[hi] - rho[lo])};
}

// Numbers of the readings' arithmetic that are 0 or at least this in size
// keep every product, sum and difference of a reading 0 or normal (see
// InsideSum), far inside the range of the exponent as they are.
constexpr ExtReal kSmallestPart = 0x1p-8000L;

// The quiet comparison: a NaN is not, and raises nothing.
bool NormalPart(ExtReal v) { return v == 0.0L || std::isgreaterequal(std::fabs(v), kSmallestPart); }

// The readings of one column, moved to the plan's inside readings when they
// all lie between two samples (with a fraction that is 0 or not tiny, which
// any radius short of 2^-8000 of a sample gives), else to its edge readings.
void KeepReadings(const std::vector<Reading>& readings, TransferPlan& plan) {
  TransferPlan::Column& column = plan.columns.back();
  column.inside = std::all_of(readings.begin(), readings.end(),
                              [](const Reading& at) { return at.lo >= 0 && NormalPart(at.f); });
  if (!column.inside) {
    column.first = plan.edge.size();
    plan.edge.insert(plan.edge.end(), readings.begin(), readings.end());
    return;
  }
  column.first = plan.inside.lo.size();
  for (const Reading& at : readings) {
    plan.inside.lo.push_back(at.lo);
    plan.inside.f.push_back(at.f);
  }
}

ExtReal Read(const std::vector<ExtReal>& waves, const Reading& at) {
  switch (at.lo) {
    case Reading::kFront:
      return waves.front();
    case Reading::kBack:
      return waves.back();
    case Reading::kZero:
      return 0.0L;
    case Reading::kNaN:
      return std::numeric_limits<ExtReal>::quiet_NaN();
    default: {
      const auto lo = std::size_t(at.lo);
      return waves[lo] + (waves[lo + 1] - waves[lo]) * at.f;
    }
  }
}

using Interval = PlannedSamples::Interval;

// Samples no larger than this in size keep every phase difference of a column
// inside the samples within the wave cosine's reach: its readings
// v + (v' - v) f, f in [0, 1], are at most 3 times this (each step rounds to
// within a bound that is exact), so a difference of two at most 6 times.
constexpr ExtReal kSampleReach = kWaveCosineReach / 8.0L;

// A sample the sums may take four times over: within reach and 0 or not
// tiny. The quiet comparisons: a NaN is neither, and raises nothing.
bool FourfoldSample(ExtReal v) {
  const ExtReal size = std::fabs(v);
  return v == 0.0L ||
         (std::isgreaterequal(size, kSmallestPart) && std::islessequal(size, kSampleReach));
}

// The sum across a column whose readings all lie inside the samples, of the
// phase terms WaveCosine(d) for d the difference of its two readings.
//
// With kFourfold the intervals hold four times the samples and the steps, so
// that the same operations give 4 d, which the quarter-wave cosine takes
// without the product 4 d and without the test of d's size. That is the same
// bits: scaling by 4 is exact and commutes with each rounding while no result
// leaves the normal range, and none does where the samples are fourfold and
// the plan kept the column inside. A product of a step and a fraction is then
// 0 or at least 2^-16000 in size; a sum of it and a sample, both multiples of
// 2^-16063, is 0 or at least that, and the difference of two readings, both
// multiples of 2^-16126, is 0 or at least that: all normal, the smallest
// normal number being 2^-16382.
template <bool kFourfold>
ExtReal InsideSum(const TransferPlan& plan, const std::vector<Interval>& intervals,
                  std::size_t first) {
  const std::size_t n = plan.weights.size();
  const std::int32_t* lo = plan.inside.lo.data() + first;
  const ExtReal* f = plan.inside.f.data() + first;
  const ExtReal* weights = plan.weights.data();
  const Interval* at = intervals.data();
  ExtReal sum = 0.0L;
  for (std::size_t j = 0; j < n; ++j, lo += 2, f += 2) {
    const Interval& one = at[lo[0]];
    const Interval& two = at[lo[1]];
    const ExtReal d = (one.value + one.step * f[0]) - (two.value + two.step * f[1]);
    sum += weights[j] * (kFourfold ? QuarterWaveCosine(d) : WaveCosine(d));
  }
  return sum;
}

// The sum across a column with a reading at or past an end of the samples.
ExtReal EdgeSum(const TransferPlan& plan, const std::vector<ExtReal>& waves, std::size_t first) {
  const std::size_t n = plan.weights.size();
  const Reading* at = plan.edge.data() + first;
  ExtReal sum = 0.0L;
  for (std::size_t j = 0; j < n; ++j, at += 2) {
    sum += plan.weights[j] * WaveCosine(Read(waves, at[0]) - Read(waves, at[1]));
  }
  return sum;
}

}  // namespace

TransferPlan MakeTransferPlan(const TransferRule& transferRule, const std::vector<ExtReal>& rho,
                              ExtReal s, bool flat) {
  TransferPlan plan;
  plan.s = s;
  plan.eps = rho.empty() ? 0.0L : rho.front();
  plan.rho = rho;
  const GaussLegendreRule& rule = transferRule.rule;
  plan.weights = rule.weights;
  if (s <= 0.0L || s >= 1.0L) return plan;
  const ExtReal eps = plan.eps;
  const std::vector<ExtReal> cuts = TransferCuts(s, eps);
  std::vector<Reading> readings;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const ExtReal p = cuts[k];
    const ExtReal q = cuts[k + 1];
    for (std::size_t i = 0; i < rule.nodes.size(); ++i) {
      TransferNode node;
      if (!TransferNodeAt(transferRule, p, q, i, s, eps, node)) continue;
      const ExtReal yhi = node.yhi;
      const ExtReal ylo = node.ylo;
      const ExtReal x1 = node.x1;
      const ExtReal x2 = node.x2;
      const ExtReal half = (yhi - ylo) / 2.0L;
      plan.columns.push_back({rule.weights[i], node.dxdu, half, yhi - ylo});
      if (flat) continue;
      // The radii from the two pupils' centres at the nodes across the shift.
      const ExtReal mid = (yhi + ylo) / 2.0L;
      readings.clear();
      for (std::size_t j = 0; j < rule.nodes.size(); ++j) {
        const ExtReal y = mid + half * rule.nodes[j];
        readings.push_back(ReadingAt(rho, std::sqrt(x1 * x1 + y * y)));
        readings.push_back(ReadingAt(rho, std::sqrt(x2 * x2 + y * y)));
      }
      KeepReadings(readings, plan);
    }
    plan.panelEnd.push_back(plan.columns.size());
  }
  return plan;
}

namespace {

// The plan's sums over the wavefront's values `waves` with their table
// `samples` (unused for a flat wavefront).
ExtReal PlannedSum(const TransferPlan& plan, const std::vector<ExtReal>& waves,
                   const PlannedSamples& samples, bool flat) {
  if (plan.s <= 0.0L) return 1.0L;
  if (plan.s >= 1.0L) return 0.0L;
  const ExtReal eps = plan.eps;
  ExtReal total = 0.0L;
  std::size_t c = 0;
  for (std::size_t end : plan.panelEnd) {
    ExtReal panel = 0.0L;
    for (; c < end; ++c) {
      const TransferPlan::Column& column = plan.columns[c];
      ExtReal height = column.height;
      if (!flat) {
        const ExtReal sum = !column.inside ? EdgeSum(plan, waves, column.first)
                            : samples.fourfold
                                ? InsideSum<true>(plan, samples.intervals, column.first)
                                : InsideSum<false>(plan, samples.intervals, column.first);
        height = sum * column.half;
      }
      // du = dt / 2 for the node t on [-1, 1].
      panel += column.weight * height * column.dxdu / 2.0L;
    }
    total += panel;
  }
  return total * 4.0L / (kPi * (1.0L - eps * eps));
}

}  // namespace

PlannedSamples PlanSamples(const std::vector<ExtReal>& waves) {
  PlannedSamples samples;
  const std::size_t count = waves.empty() ? 0 : waves.size() - 1;
  samples.intervals.resize(count);
  bool fourfold = waves.empty() || FourfoldSample(waves.back());
  for (std::size_t lo = 0; lo < count; ++lo) {
    const ExtReal value = waves[lo];
    const ExtReal step = waves[lo + 1] - waves[lo];
    fourfold = fourfold && FourfoldSample(value) && NormalPart(step);
    samples.intervals[lo] = {value, step};
  }
  // Scaled only once known to be within reach, where it is exact and cannot
  // overflow.
  samples.fourfold = fourfold;
  if (fourfold) {
    for (Interval& at : samples.intervals) at = {4.0L * at.value, 4.0L * at.step};
  }
  return samples;
}

ExtReal PlannedTransfer(const TransferPlan& plan, const std::vector<ExtReal>& waves, bool flat) {
  return PlannedSum(plan, waves, flat ? PlannedSamples() : PlanSamples(waves), flat);
}

ExtReal PlannedTransfer(const TransferPlan& plan, const std::vector<ExtReal>& waves,
                        const PlannedSamples& samples) {
  return PlannedSum(plan, waves, samples, false);
}

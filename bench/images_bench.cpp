// Cost of the pieces of a trial's contrast losses on a 16-inch mirror's grid
// (204 samples, 1 mm apart): reading the wavefront by binary search and by
// the lookup, the two quoted losses with rules made afresh and shared, and one
// planned transfer alone, per node of its sums.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "images/mtf.h"
#include "images/radial_wavefront.h"
#include "images/radial_wavefront_lookup.h"
#include "images/transfer_plan.h"
#include "images/transfer_rules.h"

namespace {

// A turned edge and a zone of about 0.4 wave P-V in all, as the trials of the
// 16-inch sheet see.
RadialWavefront SixteenInch() {
  std::vector<ExtReal> r;
  std::vector<ExtReal> e;
  for (ExtReal y = 0.0L; y <= 203.2L; y = y + 1.0L) r.push_back(y);
  r.push_back(203.2L);
  for (ExtReal y : r) {
    const ExtReal rho = y / 203.2L;
    e.push_back(60e-6L * std::pow(rho, 8.0L) - 25e-6L * std::sin(6.0L * rho));
  }
  return WavefrontOfSurfaceError(r, e, 550e-6L);
}

// The radii one sweep across the overlap reads, rising: 36 of them, as many
// as the rule's nodes at that P-V.
std::vector<ExtReal> Sweep() {
  std::vector<ExtReal> t;
  for (int j = 0; j < 36; ++j) t.push_back(0.05L + 0.9L * ExtReal(j) / 35.0L);
  return t;
}

void BM_WavefrontAtBinarySearch(benchmark::State& bench) {
  const RadialWavefront w = SixteenInch();
  const std::vector<ExtReal> t = Sweep();
  for (auto _ : bench) {
    ExtReal sum = 0.0L;
    for (ExtReal x : t) sum += w.At(x);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WavefrontAtBinarySearch);

void BM_WavefrontAtLookup(benchmark::State& bench) {
  const RadialWavefront w = SixteenInch();
  const RadialWavefrontLookup lookup(w);
  const std::vector<ExtReal> t = Sweep();
  for (auto _ : bench) {
    ExtReal sum = 0.0L;
    for (ExtReal x : t) sum += lookup.At(x);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WavefrontAtLookup);

void BM_QuotedContrastLossesOwnRules(benchmark::State& bench) {
  const RadialWavefront w = SixteenInch();
  for (auto _ : bench) benchmark::DoNotOptimize(QuotedContrastLosses(w));
}
BENCHMARK(BM_QuotedContrastLossesOwnRules)->Unit(benchmark::kMicrosecond);

void BM_QuotedContrastLossesSharedRules(benchmark::State& bench) {
  const RadialWavefront w = SixteenInch();
  TransferRules rules;
  for (auto _ : bench) benchmark::DoNotOptimize(QuotedContrastLosses(w, rules));
}
BENCHMARK(BM_QuotedContrastLossesSharedRules)->Unit(benchmark::kMicrosecond);

void BM_PlannedTransferPerNode(benchmark::State& bench) {
  const RadialWavefront w = SixteenInch();
  const TransferPlan plan = MakeTransferPlan(MakeTransferRule(36), w.rho, kContrastLowS, false);
  for (auto _ : bench) benchmark::DoNotOptimize(PlannedTransfer(plan, w.waves, false));
  bench.SetItemsProcessed(bench.iterations() * std::int64_t(plan.columns.size() * 36));
}
BENCHMARK(BM_PlannedTransferPerNode)->Unit(benchmark::kMicrosecond);

}  // namespace

// Cost of the confidence statement of a 16-inch (406.4 mm) f/4.5 mirror read
// at 7 zones in 3 relative sets with a moving-source knife-edge: one trial
// (a reduction and evaluation without the far field) and the 2000 trials of
// a default run with its noise floor (4000 reductions), on 1, 2, 4, 8 and all
// the CPUs this process may use.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "confidence/monte_carlo.h"
#include "confidence/quantile.h"
#include "confidence/quoted_trial.h"
#include "confidence/reading_scatter.h"
#include "confidence/trial_reduction.h"
#include "model/reduction_state.h"
#include "optics/evaluate_surface.h"
#include "optics/row_sinks.h"
#include "optics/target_conic.h"
#include "optics/target_correction.h"
#include "reduction/reading_fit.h"
#include "reduction/surface_integration.h"
#include "reduction/surface_moments.h"
#include "results/quoted_figures.h"
#include "runtime/fp_traps.h"
#include "runtime/worker_pool.h"

namespace {

constexpr int kZones = 7;
constexpr int kSets = 3;
constexpr ExtReal kRadii[kZones] = {30.0L, 65.0L, 95.0L, 120.0L, 145.0L, 170.0L, 193.0L};
// Micrometer readings of each set (mm), each pass with its own zero: a
// conic of K = -0.9 read with a scatter of 0.04 mm.
constexpr ExtReal kReadings[kSets][kZones] = {
    {6.558L, 7.094L, 7.592L, 8.314L, 9.146L, 9.980L, 11.030L},
    {9.046L, 9.392L, 10.011L, 10.661L, 11.558L, 12.397L, 13.468L},
    {7.281L, 7.683L, 8.155L, 8.917L, 9.729L, 10.669L, 11.739L}};
// Where the combined readings are placed: their mean over the zones, as the
// tape-measured radius of curvature puts it.
constexpr ExtReal kMeanReading = 3659.6341L;

struct Mirror {
  ReductionState measurement;
  ReadingScatter scatter;
};

Mirror MakeMirror() {
  Mirror m;
  ReductionState& s = m.measurement;
  s.testKind = TestKind::foucault;
  s.sourceMode = SourceMode::moving;
  s.outerRadius = 203.2L;
  s.zoneCount = kZones;
  s.zoneRadius.assign(kZones);
  s.capX.assign(kZones);
  s.capY.assign(kZones, 0.0L);
  ReadingTable sets{ReadingZero::relative, kZones, kSets, {}};
  for (int z = 0; z < kZones; ++z) {
    for (int k = 0; k < kSets; ++k) sets.values.push_back(kReadings[k][z]);
  }
  ExtReal overall = 0.0L;
  for (int z = 1; z <= kZones; ++z) {
    s.zoneRadius[z] = kRadii[z - 1];
    ExtReal sum = 0.0L;
    for (int k = 1; k <= kSets; ++k) sum += sets.At(z, k);
    s.capX[z] = sum / kSets;
    overall += s.capX[z];
  }
  for (int z = 1; z <= kZones; ++z) s.capX[z] = s.capX[z] - overall / kZones + kMeanReading;
  m.scatter = *EstimateScatter(sets, std::nullopt);
  return m;
}

void BM_OneTrial16Inch(benchmark::State& bench) {
  const Mirror m = MakeMirror();
  ReductionState scratch;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(
        ReduceTrial(m.measurement, m.measurement.capX, m.measurement.capY, {}, scratch));
  }
}
BENCHMARK(BM_OneTrial16Inch)->Unit(benchmark::kMicrosecond);

// A trial as the Monte Carlo runs it: with its contrast loss at s = 0.2 and
// 0.5; the difference to the one above is what the two losses cost.
void BM_OneTrialWithContrast16Inch(benchmark::State& bench) {
  const Mirror m = MakeMirror();
  ReductionState scratch;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(ReduceTrial(m.measurement, m.measurement.capX, m.measurement.capY,
                                         {.contrastLoss = true}, scratch));
  }
}
BENCHMARK(BM_OneTrialWithContrast16Inch)->Unit(benchmark::kMicrosecond);

// The same with the quadrature rules shared, as the Monte Carlo shares them
// among its trials: the difference to the one above is what making the rules
// in every trial cost.
void BM_OneTrialWithSharedRules16Inch(benchmark::State& bench) {
  const Mirror m = MakeMirror();
  ReductionState scratch;
  TransferRules rules;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(ReduceTrial(m.measurement, m.measurement.capX, m.measurement.capY,
                                         {.contrastLoss = true, .rules = &rules}, scratch));
  }
}
BENCHMARK(BM_OneTrialWithSharedRules16Inch)->Unit(benchmark::kMicrosecond);

// The record a trial leaves: the measured readings reduced and evaluated as
// a trial reduces them (phases by quadrants, no rows).
ReductionState TrialRecord(const Mirror& m) {
  ReductionState reduced;
  ReduceTrial(m.measurement, m.measurement.capX, m.measurement.capY, {}, reduced);
  return reduced;
}

// The parts of a trial after the march: its surface pass (surface error,
// pupil samples, the parabola's readings left out of a record that keeps no
// row), a floor trial's surface error alone, and the figures to quote from
// the method's error found once.
void BM_TrialSurfacePass16Inch(benchmark::State& bench) {
  ReductionState reduced = TrialRecord(MakeMirror());
  NullSurfaceRowSink rows;
  for (auto _ : bench) {
    EvaluateSurface(reduced, rows);
    benchmark::DoNotOptimize(reduced.errorMax);
  }
}
BENCHMARK(BM_TrialSurfacePass16Inch)->Unit(benchmark::kMicrosecond);

void BM_FloorSurfaceError16Inch(benchmark::State& bench) {
  ReductionState reduced = TrialRecord(MakeMirror());
  for (auto _ : bench) benchmark::DoNotOptimize(EvaluateSurfaceError(reduced));
}
BENCHMARK(BM_FloorSurfaceError16Inch)->Unit(benchmark::kMicrosecond);

void BM_QuoteTrial16Inch(benchmark::State& bench) {
  const ReductionState reduced = TrialRecord(MakeMirror());
  const TargetEvaluation paraboloid = EvaluateTarget(reduced, kParaboloidConic);
  const TargetCorrection correction = CorrectionAgainstTarget(reduced, paraboloid);
  const QuotedFigures quoted = QuoteFigures(reduced, paraboloid, correction, RegionOf(reduced, {}));
  QuotedTrialReference reference;
  if (!MakeQuotedTrialReference(reduced, quoted.referenceFit, quoted.bestFit, quoted.methodError,
                                quoted.region.inner, quoted.region.outer, reference)) {
    bench.SkipWithError("no reference for the quoted trials");
    return;
  }
  for (auto _ : bench) {
    benchmark::DoNotOptimize(QuoteTrial(reference, reduced, bench.range(0) != 0));
  }
}
BENCHMARK(BM_QuoteTrial16Inch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A record of the mirror with its reading fits made, ready for the march.
ReductionState FittedRecord(const Mirror& m) {
  ReductionState state = MeasurementOf(m.measurement);
  PrepareReadingFits(state);
  FitTestReadings(state);
  return state;
}

// The surface march of a trial, step by step as a run with its traps enabled
// takes it (Arg 1) and component by component as a trial with its traps
// masked takes it (Arg 0): the same bits. A fresh copy of the fitted record
// each time (the march consumes it), in both.
void BM_March16Inch(benchmark::State& bench) {
  const Mirror m = MakeMirror();
  const ReductionState fitted = FittedRecord(m);
  ReductionState state;
  const bool traps = bench.range(0) != 0;
  if (traps) EnableFloatingPointTraps();
  for (auto _ : bench) {
    state = fitted;
    IntegrateSurface(state);
    benchmark::DoNotOptimize(state.odeYNext[1]);
  }
  if (traps) fedisableexcept(kFloatingPointFaults);
}
BENCHMARK(BM_March16Inch)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The six moments of one step of that march (from 120 to 121 mm), compiled
// moment by moment (StepMoment with the step and the radii formed as the
// compiled form forms them, Arg 0) and as the march takes them (StepMoments,
// Arg 1): the same work, the same bits. Each step starts from the last one's
// moments, so that the steps form the chains they form in a march.
void BM_MarchStepMoments(benchmark::State& bench) {
  ExtReal x = 120.0L;
  ExtReal xEnd = 121.0L;
  ExtReal z[4] = {-0.9837L, -0.99189L, -0.99190L, -1.00015L};
  benchmark::DoNotOptimize(x);
  benchmark::DoNotOptimize(xEnd);
  benchmark::DoNotOptimize(z);
  FixedArray<ExtReal, 8> y;
  y.fill(0.0L);
  const bool block = bench.range(0) != 0;
  for (auto _ : bench) {
    // As in a march, the heights and radii come from memory in every step.
    benchmark::ClobberMemory();
    if (block) {
      StepMoments(z, x, xEnd, y);
    } else {
      const ExtReal h = xEnd - x;
      const ExtReal xm = h * 0.5L + x;
      const MomentRadius radius[4] = {MomentRadiusOf(x), MomentRadiusOf(xm), MomentRadiusOf(xm),
                                      MomentRadiusOf(xEnd)};
      StepMomentsOnRadii(z, radius, h, y);
    }
    benchmark::DoNotOptimize(y);
  }
}
BENCHMARK(BM_MarchStepMoments)->Arg(0)->Arg(1);

// The 10 % and 90 % quantiles of one band point over 1000 trials, by a sort
// of the values (Arg 0) and by SelectQuantiles (Arg 1): the same bits. The
// values are copied into the work vector in both.
void BM_BandPointQuantiles(benchmark::State& bench) {
  std::vector<ExtReal> values;
  std::uint64_t state = 88172645463325252ULL;
  for (int t = 0; t < 1000; ++t) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    values.push_back(ExtReal(state % 1000003) * 1.0e-9L - 5.0e-4L);
  }
  constexpr ExtReal kP[2] = {0.1L, 0.9L};
  std::vector<ExtReal> work;
  for (auto _ : bench) {
    work = values;
    ExtReal q[2];
    if (bench.range(0) == 0) {
      std::sort(work.begin(), work.end());
      q[0] = SortedQuantile(work, kP[0]);
      q[1] = SortedQuantile(work, kP[1]);
    } else {
      SelectQuantiles(work, kP, q);
    }
    benchmark::DoNotOptimize(q[0] + q[1]);
  }
}
BENCHMARK(BM_BandPointQuantiles)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DefaultTrials16Inch(benchmark::State& bench) {
  const Mirror m = MakeMirror();
  MonteCarloSettings settings;
  WorkerPool pool(int(bench.range(0)));
  for (auto _ : bench) {
    benchmark::DoNotOptimize(RunMonteCarlo(m.measurement, m.scatter, nullptr, settings, pool));
  }
}
BENCHMARK(BM_DefaultTrials16Inch)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(UsableCpuCount())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// Cost of the optical evaluation of a 1000 mm mirror with 48 zones on its
// 501-point grid: the surface pass, the far-field section on one thread and on
// several, and the single-core floor of the far field as it was first written
// (the general Bessel evaluations and the multiply-adds alone, in a tight
// loop) against which whole runs are measured.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/reduction_state.h"
#include "numerics/bessel.h"
#include "optics/evaluate_mirror.h"
#include "optics/evaluate_surface.h"
#include "optics/far_field.h"
#include "optics/far_field_kernels.h"
#include "optics/pupil_integrals.h"
#include "optics/row_sinks.h"
#include "reduction/reduce_measurement.h"
#include "runtime/worker_pool.h"

namespace {

constexpr int kZones = 48;
constexpr ExtReal kOuterRadius = 500.0L;

void EnsureBesselTables() {
  static const bool built = BuildBesselTables();
  (void)built;
}

ExtReal FitPower(ExtReal r, int p) {
  ExtReal s = r;
  for (int k = 1; k < p; ++k) s = s * r;
  return s;
}

// Knots and coefficients laid out as the order-2 reading fit lays them out
// for kZones zones, for a reading curve given at the knots.
void SetReadingFit(ReductionState& state, int p, ExtReal (*reading)(ExtReal s), RealArray1& t,
                   RealArray1& c) {
  const int n = kZones;
  t.assign(n + 2);
  c.assign(n);
  t[1] = -1.0L;
  t[2] = -1.0L;
  for (int i = 3; i <= n; ++i) t[i] = FitPower(state.zoneRadius[i - 1], p);
  t[n + 1] = FitPower(state.outerRadius + 1.0L, p);
  t[n + 2] = t[n + 1];
  for (int j = 1; j <= n; ++j) c[j] = reading(t[j + 1]);
}

// A 1000 mm f/4 mirror (R = 8000 mm) with a smooth error of some 50 nm, the
// readings of a caustic test with a fixed source (the heaviest row path), on
// the grid 0, 1, ..., 500.
ReductionState MakeMirror() {
  ReductionState state;
  state.outerRadius = kOuterRadius;
  state.innerRadius = 0.0L;
  state.testKind = TestKind::caustic;
  state.sourceMode = SourceMode::fixed;
  state.sourceDistance = 8000.0L;
  state.zoneCount = kZones;
  state.zoneRadius.assign(kZones);
  for (int j = 1; j <= kZones; ++j) state.zoneRadius[j] = 10.0L * ExtReal(j);
  state.splineOrder = 2;
  state.knotCount = kZones + 2;
  state.coefCount = kZones;
  SetReadingFit(
      state, 2, [](ExtReal s) { return 8000.0L + s / 8000.0L; }, state.knotsX, state.coefX);
  SetReadingFit(
      state, 3, [](ExtReal s) { return -s / 64000000.0L; }, state.knotsY, state.coefY);

  state.parabolaC2 = 1.0L / 16000.0L;
  state.parabolaC0 = 0.0L;
  state.focalLength = 0.25L / state.parabolaC2;
  state.curvatureRadius = state.focalLength * 2.0L;
  state.profileLast = 500;
  state.profileR.assign(501);
  state.profileZ.assign(501);
  for (int i = 0; i <= 500; ++i) {
    const ExtReal y = ExtReal(i);
    const ExtReal u = y / kOuterRadius;
    const ExtReal error = 5e-5L * (u * u * u * u - u * u);
    state.profileR[i] = y;
    state.profileZ[i] = state.parabolaC2 * (y * y) + error;
  }
  return state;
}

class DiscardingSurfaceSink : public SurfaceRowSink {
 public:
  void BeginSurfaceSection() override {}
  void WriteSurfaceRow(const SurfaceRow& row) override { benchmark::DoNotOptimize(row); }
  void EndSurfaceSection() override {}
};

class DiscardingFarFieldSink : public FarFieldSink {
 public:
  void BeginFarFieldSection() override {}
  void WriteFarFieldRow(ExtReal ang, ExtReal airy, ExtReal psf, ExtReal eer, bool) override {
    benchmark::DoNotOptimize(ang);
    benchmark::DoNotOptimize(airy);
    benchmark::DoNotOptimize(psf);
    benchmark::DoNotOptimize(eer);
  }
  void EndSection() override {}
};

ReductionState EvaluatedMirror() {
  ReductionState state = MakeMirror();
  DiscardingSurfaceSink sink;
  EvaluateSurface(state, sink);
  FormPupilIntegrals(state);
  return state;
}

void BM_EvaluateSurface(benchmark::State& bench) {
  ReductionState state = MakeMirror();
  DiscardingSurfaceSink sink;
  for (auto _ : bench) {
    EvaluateSurface(state, sink);
    benchmark::DoNotOptimize(state.errorMax);
  }
}
BENCHMARK(BM_EvaluateSurface)->Unit(benchmark::kMicrosecond);

void BM_WriteFarFieldSection(benchmark::State& bench) {
  EnsureBesselTables();
  const ReductionState state = EvaluatedMirror();
  DiscardingFarFieldSink sink;
  for (auto _ : bench) WriteFarFieldSection(state, sink);
}
BENCHMARK(BM_WriteFarFieldSection)->Unit(benchmark::kMillisecond);

// The same section with its steps on a pool of the given number of threads
// (0: one per CPU this process may use), started before the timing; wall
// time, since the work is on several threads.
void BM_WriteFarFieldSectionThreads(benchmark::State& bench) {
  EnsureBesselTables();
  const ReductionState state = EvaluatedMirror();
  DiscardingFarFieldSink sink;
  WorkerPool pool(int(bench.range(0)));
  WriteFarFieldSection(state, sink, pool);
  for (auto _ : bench) WriteFarFieldSection(state, sink, pool);
  bench.counters["threads"] = pool.threadCount();
}
BENCHMARK(BM_WriteFarFieldSectionThreads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(WorkerPool::kUsableCpus)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The far field's kernels alone on one thread: each distinct argument's J0
// once; the counters say how many of the 196 x 501 were evaluated.
void BM_FarFieldKernels(benchmark::State& bench) {
  EnsureBesselTables();
  const ReductionState state = EvaluatedMirror();
  WorkerPool callerOnly(1);
  int evaluated = 0;
  for (auto _ : bench) {
    const FarFieldKernels kernels(state, kFarFieldSteps, callerOnly);
    evaluated = kernels.evaluated();
    benchmark::DoNotOptimize(kernels(1, 1));
  }
  bench.counters["evaluated"] = evaluated;
  bench.counters["arguments"] = kFarFieldSteps * (state.profileLast + 1);
}
BENCHMARK(BM_FarFieldKernels)->Unit(benchmark::kMillisecond);

// The single-core far-field floor: the arithmetic of the far field as it was
// first written, 196 steps each of one general BesselJ0 value and two
// multiply-adds per grid point, with nothing else in the loop, on one core.
// Whole runs are measured against it.
void BM_BareFarFieldLoop(benchmark::State& bench) {
  NumericsWorkspace ws;
  EnsureBesselTables();
  const ReductionState state = EvaluatedMirror();
  const int last = state.profileLast;
  std::vector<ExtReal> y(std::size_t(last) + 1);
  std::vector<ExtReal> cosine(y.size());
  std::vector<ExtReal> sine(y.size());
  for (int i = 0; i <= last; ++i) {
    y[std::size_t(i)] = state.profileR[i];
    cosine[std::size_t(i)] = state.pupilCos[i];
    sine[std::size_t(i)] = state.pupilSin[i];
  }
  for (auto _ : bench) {
    for (int k = 1; k <= kFarFieldSteps; ++k) {
      const ExtReal scale = ExtReal(k) * 0.1L / state.outerRadius;
      ExtReal p = 0.0L;
      ExtReal q = 0.0L;
      for (std::size_t i = 0; i < y.size(); ++i) {
        const ExtReal kernel = BesselJ0(ws, y[i] * scale);
        p = p + cosine[i] * kernel;
        q = q + sine[i] * kernel;
      }
      benchmark::DoNotOptimize(p);
      benchmark::DoNotOptimize(q);
    }
  }
}
BENCHMARK(BM_BareFarFieldLoop)->Unit(benchmark::kMillisecond);

// Everything a run computes, without its input and output: the Bessel tables,
// the reading fit of 48 moving-source knife-edge readings of a 1000 mm f/4
// paraboloid (R + r^2/(2R)), the surface integration, both fits, the surface
// pass, the pupil integrals and the far field.
void BM_WholeComputation(benchmark::State& bench) {
  const ExtReal bigR = 8000.0L;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(BuildBesselTables());
    ReductionState state;
    state.testKind = TestKind::foucault;
    state.sourceMode = SourceMode::moving;
    state.outerRadius = kOuterRadius;
    state.zoneCount = kZones;
    state.zoneRadius.assign(kZones);
    state.capX.assign(kZones);
    state.capY.assign(kZones, 0.0L);
    for (int j = 1; j <= kZones; ++j) {
      const ExtReal r = 10.0L * ExtReal(j);
      state.zoneRadius[j] = r;
      state.capX[j] = bigR + r * r / (2.0L * bigR);
    }
    ReduceMeasurement(state);
    DiscardingSurfaceSink rows;
    EvaluateMirror(state, rows);
    DiscardingFarFieldSink farField;
    WriteFarFieldSection(state, farField);
  }
}
BENCHMARK(BM_WholeComputation)->Unit(benchmark::kMillisecond);

}  // namespace

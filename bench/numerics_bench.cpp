// Costs of the numerical library: the start-up Bessel tables, the evaluators
// the far field calls, an order-2 reading spline, the Cholesky
// factorisations of the largest normal matrices, and the trigonometry of
// phases against the C library's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "numerics/bessel.h"
#include "numerics/bessel_j0_walk.h"
#include "numerics/bspline.h"
#include "numerics/cholesky.h"
#include "numerics/indexed_array.h"
#include "numerics/phase_sincos.h"
#include "numerics/sincos_kernels.h"
#include "numerics/wave_cosine.h"

namespace {

// Paid by every run before the command line is read.
void BM_BuildBesselTables(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildBesselTables());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BuildBesselTables)->Unit(benchmark::kMicrosecond);

// The far field's arguments run over [0, 19.6]; one iteration is one
// evaluation, the abscissa advancing by 0.001 and starting again at 0.
void BM_BesselJ0(benchmark::State& state) {
  NumericsWorkspace ws;
  BuildBesselTables();
  ExtReal x = 0.0L;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BesselJ0(ws, x));
    x = x + 0.001L;
    if (x > 19.6L) x = 0.0L;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BesselJ0);

// The same arguments through the walk along the knots that the far field uses
// within one focal-plane radius: one iteration is one evaluation.
void BM_BesselJ0Walk(benchmark::State& state) {
  NumericsWorkspace ws;
  BuildBesselTables();
  BesselJ0Walk j0(ws);
  ExtReal x = 0.0L;
  for (auto _ : state) {
    benchmark::DoNotOptimize(j0(x));
    x = x + 0.001L;
    if (x > 19.6L) x = 0.0L;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BesselJ0Walk);

// A reading fit of 48 zones: knots -1, -1, the 46 interior zone radii, and
// twice the edge plus 1 mm; evaluated at increasing radii as the surface
// integration and the surface pass do. One iteration is one evaluation.
void BM_EvaluateSplineOrder2(benchmark::State& state) {
  NumericsWorkspace ws;
  constexpr int kZones = 48;
  constexpr int kKnots = kZones + 2;
  const ExtReal a = 101.6L;
  FixedArray<ExtReal, kKnots> t;
  FixedArray<ExtReal, kZones> c;
  t[1] = -1.0L;
  t[2] = -1.0L;
  for (int i = 3; i <= kZones; ++i) t[i] = 2.1L * static_cast<ExtReal>(i - 1);
  t[kKnots - 1] = a + 1.0L;
  t[kKnots] = a + 1.0L;
  for (int i = 1; i <= kZones; ++i) c[i] = 2438.0L + 0.001L * static_cast<ExtReal>(i * i);
  ExtReal r = 0.0L;
  for (auto _ : state) {
    benchmark::DoNotOptimize(EvaluateSpline(ws, t, kKnots, 2, c, r));
    r = r + 0.25L;
    if (r > a) r = 0.0L;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateSplineOrder2);

// min(i, j) is symmetric positive definite (its factor is the all-ones upper
// triangle); every iteration factorises a fresh copy, and the copy of n^2
// values is part of the figure.
void BM_CholeskyFactor(benchmark::State& state) {
  NumericsWorkspace ws;
  const int n = static_cast<int>(state.range(0));
  RealArray1 spd(n * n);
  for (int row = 1; row <= n; ++row) {
    for (int col = 1; col <= n; ++col) {
      spd[(row - 1) * n + col] = static_cast<ExtReal>(row < col ? row : col);
    }
  }
  RealArray1 a(n * n);
  for (auto _ : state) {
    a = spd;
    ws.SolverOrder = static_cast<std::int16_t>(n);
    std::int16_t failRow = 0;
    CholeskyFactor(ws, a, failRow);
    benchmark::DoNotOptimize(failRow);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CholeskyFactor)->Arg(26)->Arg(50)->Unit(benchmark::kMicrosecond);

// One iteration is one evaluation of f at an argument that runs from `from`
// to `to` by `step` and starts again: an irrational step, so that every
// quadrant and octant comes round.
template <class F>
void Sweep(benchmark::State& state, ExtReal from, ExtReal to, ExtReal step, F f) {
  ExtReal x = from;
  for (auto _ : state) {
    f(x);
    x = x + step;
    if (x > to) x = from;
  }
  state.SetItemsProcessed(state.iterations());
}

// The transfers' phase differences, in waves: a few waves either way (a
// mirror of 2 waves P-V); the wave cosine against what the transfers called
// before, the library's cos of the rounded 2 pi d.
void BM_WaveCosine(benchmark::State& state) {
  Sweep(state, -2.0L, 2.0L, 0.000731L, [](ExtReal d) { benchmark::DoNotOptimize(WaveCosine(d)); });
}
BENCHMARK(BM_WaveCosine);

void BM_LibraryCosOfWaves(benchmark::State& state) {
  constexpr ExtReal kTwoPi = 2.0L * std::numbers::pi_v<ExtReal>;
  Sweep(state, -2.0L, 2.0L, 0.000731L,
        [](ExtReal d) { benchmark::DoNotOptimize(std::cos(kTwoPi * d)); });
}
BENCHMARK(BM_LibraryCosOfWaves);

// The reduced angle of PhaseSinCos, over the octants: its sine and cosine by
// the kernels and by the library (which reduces nothing there).
constexpr ExtReal kOctant = std::numbers::pi_v<ExtReal> / 4.0L;

void BM_KernelSinCos(benchmark::State& state) {
  Sweep(state, -kOctant, kOctant, 0.000731L, [](ExtReal x) {
    benchmark::DoNotOptimize(KernelSin(x));
    benchmark::DoNotOptimize(KernelCos(x));
  });
}
BENCHMARK(BM_KernelSinCos);

void BM_LibrarySinCosInTheOctants(benchmark::State& state) {
  Sweep(state, -kOctant, kOctant, 0.000731L, [](ExtReal x) {
    benchmark::DoNotOptimize(std::sin(x));
    benchmark::DoNotOptimize(std::cos(x));
  });
}
BENCHMARK(BM_LibrarySinCosInTheOctants);

// The error figures' phases, a few radians either way: PhaseSinCos against
// the library's sin and cos of the whole angle.
void BM_PhaseSinCos(benchmark::State& state) {
  Sweep(state, -6.0L, 6.0L, 0.00137L, [](ExtReal x) { benchmark::DoNotOptimize(PhaseSinCos(x)); });
}
BENCHMARK(BM_PhaseSinCos);

void BM_LibrarySinCosOfPhase(benchmark::State& state) {
  Sweep(state, -6.0L, 6.0L, 0.00137L, [](ExtReal x) {
    benchmark::DoNotOptimize(std::sin(x));
    benchmark::DoNotOptimize(std::cos(x));
  });
}
BENCHMARK(BM_LibrarySinCosOfPhase);

}  // namespace

// The cost of the number text: the plot file writes about 4000 numbers a run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/reduction_state.h"
#include "text/format_real.h"
#include "text/plot_file.h"

namespace {

// Values like those of the plot file: magnitudes 1E-3 to 1E7, 0 to 6 decimals.
struct TypicalValue {
  ExtReal x;
  int decimals;
};

std::vector<TypicalValue> TypicalValues() {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> logMagnitude(-3.0, 7.0);
  std::vector<TypicalValue> values;
  for (int i = 0; i < 4096; ++i) {
    ExtReal x = std::pow(10.0L, ExtReal(logMagnitude(random))) * (random() & 1 ? -1.0L : 1.0L);
    values.push_back({x, int(random() % 7)});
  }
  return values;
}

void BM_FormatRealTypical(benchmark::State& state) {
  std::vector<TypicalValue> values = TypicalValues();
  std::size_t i = 0;
  for (auto _ : state) {
    const TypicalValue& v = values[i++ & 4095];
    benchmark::DoNotOptimize(FormatReal(v.x, 0, v.decimals));
  }
}
BENCHMARK(BM_FormatRealTypical);

// The plot file writer appends to one line buffer.
void BM_AppendFormatRealTypical(benchmark::State& state) {
  std::vector<TypicalValue> values = TypicalValues();
  std::string line;
  std::size_t i = 0;
  for (auto _ : state) {
    const TypicalValue& v = values[i++ & 4095];
    line.clear();
    AppendFormatReal(line, v.x, 6, v.decimals);
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(BM_AppendFormatRealTypical);

// The general path for magnitudes outside 1E-9 to 1E19.
void BM_FormatRealExtreme(benchmark::State& state) {
  ExtReal x = std::ldexp(0.7L, int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FormatReal(x, 0, 18));
}
BENCHMARK(BM_FormatRealExtreme)->Arg(-16400)->Arg(-1000)->Arg(-40)->Arg(100)->Arg(1000)->Arg(16383);

// A whole plot file of the largest mirror, 500 mm from the inner radius to the
// edge: 501 SURFACE rows and 99 FF_DIFF rows, about 4000 numbers, to /dev/null.
void BM_PlotFileOfTheLargestMirror(benchmark::State& state) {
  ReductionState mirror;
  mirror.title = "benchmark mirror";
  mirror.focalLength = 2500.0L;
  mirror.curvatureRadius = 5000.0L;
  mirror.zoneCount = 20;
  mirror.zoneRadius.assign(20);
  mirror.capX.assign(20);
  mirror.capY.assign(20);
  for (int i = 1; i <= 20; ++i) {
    mirror.zoneRadius[i] = 25.0L * ExtReal(i);
    mirror.capX[i] = 5000.0L + mirror.zoneRadius[i] * mirror.zoneRadius[i] / 5000.0L;
  }
  for (auto _ : state) {
    PlotFile plot("/dev/null");
    plot.WritePlotHeader(mirror);
    plot.WriteObsSection(mirror);
    plot.BeginSurfaceSection();
    for (int i = 0; i <= 500; ++i) {
      ExtReal y = ExtReal(i);
      ExtReal x = y * y / 10000.0L;
      plot.WriteSurfaceRow({y, x, x * 2.0L, 0.0L, x * 2.0000001L, 0.0L, std::sin(y) * 12.3L});
    }
    plot.EndSection();
    plot.BeginFarFieldSection();
    plot.WriteFarFieldRow(0.0L, 0.0L, -0.0123L, 98.7L, true);
    for (int k = 2; k <= 196; k += 2) {
      ExtReal v = ExtReal(k) * 0.1L;
      plot.WriteFarFieldRow(v * 0.036L, -v * 0.7L, -v * 0.71L, 99.0L + v / 100.0L, false);
    }
    plot.EndSection();
    plot.ClosePlotFile();
  }
}
BENCHMARK(BM_PlotFileOfTheLargestMirror)->Unit(benchmark::kMicrosecond);

}  // namespace

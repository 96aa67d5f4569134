// The cost of the number text: the plot file writes about 4000 numbers a run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "output/format_real.h"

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

}  // namespace

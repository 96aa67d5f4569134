// The sheet reader on the largest sheet it reads at all (1 MiB), in the shapes
// that make a parser slow: one key with hundreds of thousands of numbers, as
// many keys, one long string. The time grows with the size, not its square
// (compare the Arg sizes).
#include <benchmark/benchmark.h>

#include <string>

#include "input/sheet_error.h"
#include "input/sheet_reader.h"

namespace {

std::string Filled(std::string head, const std::string& item, const std::string& tail,
                   std::size_t size) {
  while (head.size() + item.size() + tail.size() < size) head += item;
  return head + tail;
}

void Parse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(ParseSheet(text, "bench.toml"));
    } catch (const SheetError& e) {
      benchmark::DoNotOptimize(e.line());
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_SheetOneKeyManyNumbers(benchmark::State& state) {
  Parse(state, Filled("radii = [", "1,", "1]\n", std::size_t(state.range(0))));
}
BENCHMARK(BM_SheetOneKeyManyNumbers)->Arg(1 << 18)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_SheetManyKeys(benchmark::State& state) {
  Parse(state, Filled("", "k = 1\n", "", std::size_t(state.range(0))));
}
BENCHMARK(BM_SheetManyKeys)->Arg(1 << 18)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_SheetOneLongLiteralString(benchmark::State& state) {
  Parse(state, Filled("title = '", "a", "'\n", std::size_t(state.range(0))));
}
BENCHMARK(BM_SheetOneLongLiteralString)->Arg(1 << 18)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

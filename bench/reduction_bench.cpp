// The cost of one reduction of a measurement file with its evaluation, without
// the far field, and of a thousand of them in one process on every core: what
// a confidence statement over many simulated reading sets pays.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "input/measurement_reader.h"
#include "model/reduction_state.h"
#include "optics/evaluate_mirror.h"
#include "reduction/reduce_measurement.h"
#include "runtime/text_file_reader.h"

namespace {

constexpr int kReductions = 1000;

// examples/foucault-8inch.txt as the reader leaves it (its console echo goes
// to /dev/null, out of the benchmark's report).
const ReductionState& EightInchMeasurement() {
  static const ReductionState measurement = [] {
    ReductionState state;
    std::unique_ptr<TextFileReader> file =
        TextFileReader::Open(std::string(ZONAL_SOURCE_DIR) + "/examples/foucault-8inch.txt");
    if (!file) throw std::runtime_error("examples/foucault-8inch.txt not found");
    std::fflush(stdout);
    const int savedOut = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ReadMeasurementFile(*file, state);
    ::dup2(savedOut, STDOUT_FILENO);
    ::close(null);
    ::close(savedOut);
    return state;
  }();
  return measurement;
}

// The CPUs this process may run on.
int UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
}

void ReduceAndEvaluate(const ReductionState& measurement) {
  ReductionState state = MeasurementOf(measurement);
  ReduceMeasurement(state);
  NullSurfaceRowSink rows;
  EvaluateMirror(state, rows);
  benchmark::DoNotOptimize(state.strehlRatio);
}

// The reading fit, the integration and both fits alone.
void BM_ReduceEightInch(benchmark::State& bench) {
  const ReductionState& measurement = EightInchMeasurement();
  for (auto _ : bench) {
    ReductionState state = MeasurementOf(measurement);
    ReduceMeasurement(state);
    benchmark::DoNotOptimize(state.conicB);
  }
}
BENCHMARK(BM_ReduceEightInch)->Unit(benchmark::kMicrosecond);

// With the surface pass, the pupil integrals, P-V and the Strehl ratio.
void BM_ReduceAndEvaluateEightInch(benchmark::State& bench) {
  const ReductionState& measurement = EightInchMeasurement();
  for (auto _ : bench) ReduceAndEvaluate(measurement);
}
BENCHMARK(BM_ReduceAndEvaluateEightInch)->Unit(benchmark::kMicrosecond);

// The same with the traps masked and the outcome checked, as a run of many
// reductions does it.
void BM_TryReduceAndEvaluateEightInch(benchmark::State& bench) {
  const ReductionState& measurement = EightInchMeasurement();
  for (auto _ : bench) {
    ReductionState state = MeasurementOf(measurement);
    benchmark::DoNotOptimize(TryReduceAndEvaluate(state).ok());
  }
}
BENCHMARK(BM_TryReduceAndEvaluateEightInch)->Unit(benchmark::kMicrosecond);

// 1000 reductions with their evaluation, split by index over `threads`
// threads started for them (0: one per usable CPU), the starts and joins
// included. One iteration is the whole thousand.
void BM_ThousandReductions(benchmark::State& bench) {
  const ReductionState& measurement = EightInchMeasurement();
  const int threads = bench.range(0) > 0 ? int(bench.range(0)) : UsableCpus();
  for (auto _ : bench) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&measurement, t, threads] {
        for (int i = t; i < kReductions; i += threads) ReduceAndEvaluate(measurement);
      });
    }
    for (std::thread& thread : pool) thread.join();
  }
  bench.counters["threads"] = threads;
  bench.counters["usable_cpus"] = UsableCpus();
  bench.SetItemsProcessed(bench.iterations() * kReductions);
}
BENCHMARK(BM_ThousandReductions)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

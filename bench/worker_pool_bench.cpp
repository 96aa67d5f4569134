// How soon a new pool's workers are at work: a pool started while the caller
// computes, then one batch of as many tasks as threads, each a fixed 500 us
// of arithmetic. With every worker up and on a CPU of its own the batch takes
// one task's time; a worker that comes up late leaves its task to the caller
// or to another, and the batch takes two or more. Wall time from the start,
// for the machine's every CPU and for four threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "runtime/worker_pool.h"

namespace {

// About `micros` of work on the calling thread.
void Work(int micros) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
  volatile double x = 0.0;
  while (std::chrono::steady_clock::now() < end) x = x + 1.0;
}

void BM_NewPoolsFirstBatch(benchmark::State& bench) {
  for (auto _ : bench) {
    auto pool = std::make_unique<WorkerPool>(int(bench.range(0)));
    pool->Start();
    Work(300);  // the caller's own work while the workers come up (a reduction)
    const int threads = pool->threadCount();
    pool->ParallelFor(threads, [](int) { Work(500); });
    bench.PauseTiming();
    pool.reset();  // stops and joins the workers, outside the time
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_NewPoolsFirstBatch)
    ->Arg(WorkerPool::kUsableCpus)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

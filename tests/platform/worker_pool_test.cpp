// The worker pool: every index once whatever the thread count, workers only
// when a batch needs them, exceptions by lowest index, nested batches, and the
// caller's floating-point environment in every worker.
#include "runtime/worker_pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/fp_traps.h"
#include "runtime/runtime_error.h"

namespace {

// Runs threads tasks, each of which waits (up to a generous limit) until
// every thread of the pool is inside one: so each task runs on a different
// thread, the caller's and every worker's, and body(index) runs on each.
// Returns the number of different threads seen.
template <class Body>
int RunOncePerThread(WorkerPool& pool, int threads, Body&& body) {
  std::mutex mutex;
  std::set<std::thread::id> seen;
  std::atomic<int> arrived{0};
  pool.ParallelFor(threads, [&](int index) {
    {
      const std::lock_guard<std::mutex> guard(mutex);
      seen.insert(std::this_thread::get_id());
    }
    arrived.fetch_add(1);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (arrived.load() < threads && std::chrono::steady_clock::now() < limit) {
      std::this_thread::yield();
    }
    body(index);
  });
  return int(seen.size());
}

TEST(WorkerPoolThreads, RunsEveryIndexExactlyOnceForAnyThreadCount) {
  for (int threads : {1, 2, 3, 8, 64}) {
    WorkerPool pool(threads);
    for (int count : {0, 1, 2, 7, 196, 1000}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " tasks");
      std::vector<std::atomic<int>> calls(std::size_t(count) + 1);
      pool.ParallelFor(count, [&](int index) { calls[std::size_t(index)].fetch_add(1); });
      for (int index = 0; index < count; ++index) {
        ASSERT_EQ(calls[std::size_t(index)].load(), 1) << "index " << index;
      }
      EXPECT_EQ(calls[std::size_t(count)].load(), 0);
      EXPECT_LE(pool.startedWorkers(), threads - 1);
    }
  }
}

TEST(WorkerPoolThreads, StartsWorkersOnlyForTheFirstBatchOfMoreThanOneTask) {
  WorkerPool pool(4);
  EXPECT_EQ(pool.threadCount(), 4);
  EXPECT_EQ(pool.startedWorkers(), 0);
  pool.ParallelFor(0, [](int) {});
  pool.ParallelFor(1, [](int) {});
  EXPECT_EQ(pool.startedWorkers(), 0);
  EXPECT_EQ(RunOncePerThread(pool, 4, [](int) {}), 4);
  EXPECT_EQ(pool.startedWorkers(), 3);
  // One thread is the caller alone: nothing is ever started.
  WorkerPool alone(1);
  EXPECT_EQ(RunOncePerThread(alone, 1, [](int) {}), 1);
  EXPECT_EQ(alone.startedWorkers(), 0);
}

TEST(WorkerPoolThreads, SizesItselfFromTheUsableCpus) {
  const int cpus = UsableCpuCount();
  EXPECT_GE(cpus, 1);
  // The affinity mask is a subset of the CPUs the system has.
  const unsigned online = std::thread::hardware_concurrency();
  if (online != 0) {
    EXPECT_LE(unsigned(cpus), online);
  }
  WorkerPool pool;
  EXPECT_EQ(pool.threadCount(), std::min(cpus, WorkerPool::kMaxThreads));
  // Counts out of range are taken as the nearest that makes sense.
  EXPECT_EQ(WorkerPool(-3).threadCount(), 1);
  EXPECT_EQ(WorkerPool(100000).threadCount(), WorkerPool::kMaxThreads);
}

TEST(WorkerPoolThreads, RethrowsTheLowestIndexExceptionAfterEveryTaskRan) {
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    WorkerPool pool(threads);
    std::vector<std::atomic<int>> calls(100);
    try {
      pool.ParallelFor(100, [&](int index) {
        calls[std::size_t(index)].fetch_add(1);
        if (index == 90 || index == 17 || index == 5)
          throw std::runtime_error(std::to_string(index));
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "5");
    }
    for (int index = 0; index < 100; ++index) EXPECT_EQ(calls[std::size_t(index)].load(), 1);
  }
}

TEST(WorkerPoolThreads, WorkAsideRunsOnceOnTheCallerWhileTheWorkersTakeTheTasks) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    WorkerPool pool(threads);
    RunOncePerThread(pool, threads, [](int) {});
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::atomic<int>> calls(50);
    std::atomic<int> tasksDuringAside{0};
    std::atomic<bool> asideBegun{false};
    std::atomic<bool> inAside{false};
    int asides = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pool.ParallelFor(
        50,
        [&](int index) {
          // A task waits for the work aside to begin, so that none is over
          // before it could overlap.
          while (!asideBegun.load() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
          }
          if (inAside.load()) tasksDuringAside.fetch_add(1);
          calls[std::size_t(index)].fetch_add(1);
        },
        [&] {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          ++asides;
          inAside.store(true);
          asideBegun.store(true);
          // With workers, they take tasks meanwhile; alone, the tasks wait.
          while (threads > 1 && tasksDuringAside.load() == 0 &&
                 std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
          }
          inAside.store(false);
        });
    EXPECT_EQ(asides, 1);
    for (int index = 0; index < 50; ++index) EXPECT_EQ(calls[std::size_t(index)].load(), 1);
    if (threads > 1) {
      EXPECT_GT(tasksDuringAside.load(), 0);
    } else {
      EXPECT_EQ(tasksDuringAside.load(), 0);
    }
  }
}

TEST(WorkerPoolThreads, AnExceptionOfTheWorkAsideComesAfterEveryTaskAndBeforeTheTasksOwn) {
  for (int threads : {1, 3}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    WorkerPool pool(threads);
    std::vector<std::atomic<int>> calls(40);
    try {
      pool.ParallelFor(
          40,
          [&](int index) {
            calls[std::size_t(index)].fetch_add(1);
            if (index == 7) throw std::runtime_error("task");
          },
          [] { throw std::runtime_error("aside"); });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "aside");
    }
    for (int index = 0; index < 40; ++index) EXPECT_EQ(calls[std::size_t(index)].load(), 1);
  }
}

TEST(WorkerPoolThreads, ABatchInsideATaskRunsOnThatTasksThread) {
  WorkerPool pool(4);
  std::vector<std::atomic<int>> sums(8);
  pool.ParallelFor(8, [&](int outer) {
    const std::thread::id self = std::this_thread::get_id();
    pool.ParallelFor(10, [&](int inner) {
      EXPECT_EQ(std::this_thread::get_id(), self);
      sums[std::size_t(outer)].fetch_add(inner);
    });
  });
  for (const std::atomic<int>& sum : sums) EXPECT_EQ(sum.load(), 45);
}

volatile long double zero = 0.0L;  // volatile: the compiler must not fold the faults away

TEST(WorkerPoolThreads, WorkersRoundAsTheCallerRounds) {
  // 1/3 rounded down differs from 1/3 rounded to nearest in the last bit: a
  // worker that kept the rounding mode it started with gives the other one.
  WorkerPool pool(4);
  RunOncePerThread(pool, 4, [](int) {});
  std::vector<long double> thirds(4);
  const int saved = std::fegetround();
  std::fesetround(FE_DOWNWARD);
  const long double down = 1.0L / (zero + 3.0L);
  RunOncePerThread(pool, 4, [&](int index) { thirds[std::size_t(index)] = 1.0L / (zero + 3.0L); });
  std::fesetround(saved);
  const long double nearest = 1.0L / (zero + 3.0L);
  ASSERT_NE(down, nearest);
  for (long double third : thirds) EXPECT_EQ(third, down);
}

TEST(WorkerPoolThreads, MaskedFlagsRaisedInWorkersReachTheCaller) {
  // With the traps masked a division by zero only raises its flag; where it
  // happened in a worker, the caller sees the flag all the same.
  InstallRuntimeErrorHandlers();
  WorkerPool pool(4);
  std::vector<int> results(4, 0);
  {
    MaskedFloatingPointTraps masked;
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::thread::id caller = std::this_thread::get_id();
    RunOncePerThread(pool, 4, [&](int index) {
      if (std::this_thread::get_id() == caller) return;
      volatile long double q = 1.0L / zero;
      results[std::size_t(index)] = std::isinf(static_cast<long double>(q)) ? 1 : 0;
    });
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
  }
  EXPECT_EQ(results[0] + results[1] + results[2] + results[3], 3);
}

// Waits, up to a generous limit, until done() holds.
template <class Done>
bool WaitUntil(Done&& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(WorkerPoolBackgroundThreads, RunsEveryIndexOnceWhileTheCallerGoesOn) {
  for (const int threads : {1, 2, 5}) {
    WorkerPool pool(threads);
    std::vector<std::atomic<int>> calls(300);
    auto task = [&](int index) { calls[std::size_t(index)].fetch_add(1); };
    pool.StartBackground(300, task);
    // A batch of the caller's own meanwhile runs as ever.
    std::atomic<int> sum{0};
    pool.ParallelFor(50, [&](int index) { sum.fetch_add(index); });
    EXPECT_EQ(sum.load(), 49 * 50 / 2);
    pool.WaitBackground();
    for (const std::atomic<int>& c : calls) ASSERT_EQ(c.load(), 1) << threads << " threads";
    // A second background batch after the first has ended is one of its own.
    pool.StartBackground(300, task);
    pool.WaitBackground();
    for (const std::atomic<int>& c : calls) ASSERT_EQ(c.load(), 2) << threads << " threads";
  }
}

TEST(WorkerPoolBackgroundThreads, ABatchOfTheCallerDoesNotWaitForBusyWorkers) {
  // Every worker is held inside a background task until the caller's batch
  // is over: the caller's batch must end on the caller alone.
  WorkerPool pool(4);
  RunOncePerThread(pool, 4, [](int) {});
  std::atomic<bool> released{false};
  std::atomic<int> holding{0};
  auto hold = [&](int) {
    holding.fetch_add(1);
    WaitUntil([&] { return released.load(); });
  };
  pool.StartBackground(3, hold);
  ASSERT_TRUE(WaitUntil([&] { return holding.load() == 3; }));
  std::set<std::thread::id> ran;
  std::mutex mutex;
  pool.ParallelFor(20, [&](int) {
    const std::lock_guard<std::mutex> guard(mutex);
    ran.insert(std::this_thread::get_id());
  });
  EXPECT_EQ(ran, std::set<std::thread::id>{std::this_thread::get_id()});
  released.store(true);
  pool.WaitBackground();
}

TEST(WorkerPoolBackgroundThreads, WorkersTakeTheCallersBatchBetweenTwoBackgroundTasks) {
  // Background tasks that last until the caller's batch has been joined by a
  // worker: a worker must leave the background batch for the caller's after
  // its current task, or the caller's batch would run on the caller alone.
  WorkerPool pool(3);
  RunOncePerThread(pool, 3, [](int) {});
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> joined{false};
  auto background = [&](int) {
    if (!joined.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  };
  pool.StartBackground(100000, background);
  pool.ParallelFor(1000, [&](int) {
    if (std::this_thread::get_id() != caller) {
      joined.store(true);
    } else if (!joined.load()) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  EXPECT_TRUE(joined.load());
  pool.CancelBackground();
}

TEST(WorkerPoolBackgroundThreads, CancelLeavesTheTasksNotBegunAndWaitsForTheOthers) {
  WorkerPool pool(4);
  std::atomic<int> begun{0};
  std::atomic<int> ended{0};
  auto task = [&](int) {
    begun.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ended.fetch_add(1);
  };
  pool.StartBackground(100000, task);
  ASSERT_TRUE(WaitUntil([&] { return begun.load() > 0; }));
  pool.CancelBackground();
  const int afterCancel = ended.load();
  EXPECT_EQ(begun.load(), afterCancel);
  EXPECT_LT(afterCancel, 100000);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(begun.load(), afterCancel);
  // Nothing is left to wait for.
  pool.WaitBackground();
}

TEST(WorkerPoolBackgroundThreads, WaitRethrowsTheLowestIndexExceptionAfterEveryTaskRan) {
  WorkerPool pool(4);
  std::atomic<int> calls{0};
  auto task = [&](int index) {
    calls.fetch_add(1);
    if (index == 17 || index == 60) throw std::runtime_error("task " + std::to_string(index));
  };
  pool.StartBackground(100, task);
  try {
    pool.WaitBackground();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "task 17");
  }
  EXPECT_EQ(calls.load(), 100);
}

TEST(WorkerPoolBackgroundThreads, ABatchInsideABackgroundTaskRunsOnThatTasksThread) {
  WorkerPool pool(4);
  std::vector<std::atomic<int>> sums(8);
  auto task = [&](int outer) {
    const std::thread::id self = std::this_thread::get_id();
    pool.ParallelFor(10, [&](int inner) {
      EXPECT_EQ(std::this_thread::get_id(), self);
      sums[std::size_t(outer)].fetch_add(inner);
    });
  };
  pool.StartBackground(8, task);
  pool.WaitBackground();
  for (const std::atomic<int>& sum : sums) EXPECT_EQ(sum.load(), 45);
}

TEST(WorkerPoolBackgroundThreads, MaskedFlagsOfTheWorkersReachTheWaitingCaller) {
  InstallRuntimeErrorHandlers();
  WorkerPool pool(4);
  RunOncePerThread(pool, 4, [](int) {});
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> inWorkers{0};
  auto task = [&](int) {
    if (std::this_thread::get_id() == caller) return;
    volatile long double q = 1.0L / zero;
    if (std::isinf(static_cast<long double>(q))) inWorkers.fetch_add(1);
  };
  MaskedFloatingPointTraps masked;
  std::feclearexcept(FE_ALL_EXCEPT);
  pool.StartBackground(64, task);
  ASSERT_TRUE(WaitUntil([&] { return inWorkers.load() > 0; }));
  pool.WaitBackground();
  EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
}

using WorkerPoolThreadsDeathTest = ::testing::Test;

TEST_F(WorkerPoolThreadsDeathTest, AFaultInAWorkerIsTheRuntimeErrorOfTheCaller) {
  // Only the workers divide by zero: with the caller's traps they trap, and
  // the run ends with the line and status of a fault on the main thread. The
  // workers start while the traps are masked, so they must take the traps
  // from the batch, not from their start.
  EXPECT_EXIT(
      {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        InstallRuntimeErrorHandlers();
        WorkerPool pool(4);
        {
          MaskedFloatingPointTraps masked;
          RunOncePerThread(pool, 4, [](int) {});
        }
        const std::thread::id caller = std::this_thread::get_id();
        RunOncePerThread(pool, 4, [&](int) {
          if (std::this_thread::get_id() == caller) return;
          volatile long double q = 1.0L / zero;
          (void)q;
        });
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(200), "Runtime error 200: division by zero");
}

TEST_F(WorkerPoolThreadsDeathTest, FaultsOnEveryThreadAtOnceEndTheRunWithOneLine) {
  // Eight threads divide by zero at the same moment: one runtime error line,
  // as from a serial run, not one per thread. (What the test framework has
  // printed goes out first, so that standard error holds that line alone.)
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        InstallRuntimeErrorHandlers();
        WorkerPool pool(8);
        RunOncePerThread(pool, 8, [](int) {
          volatile long double q = 1.0L / zero;
          (void)q;
        });
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(200), "^Runtime error 200: division by zero\r\n$");
}

}  // namespace

// A worker's thread runs its body once and, whatever CPU it was first placed
// on, runs it on its parent's whole mask.
#include "runtime/worker_thread.h"

#include <gtest/gtest.h>

#ifdef __GLIBC__

namespace {

struct Seen {
  cpu_set_t mask{};
  int calls = 0;
};

void RecordMask(void* argument) {
  Seen& seen = *static_cast<Seen*>(argument);
  if (sched_getaffinity(0, sizeof seen.mask, &seen.mask) != 0) CPU_ZERO(&seen.mask);
  ++seen.calls;
}

// The mask the thread's body sees, started under the caller's `mask`; the
// caller's own is restored before returning.
Seen StartUnder(const cpu_set_t& mask, bool& started) {
  cpu_set_t own;
  EXPECT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
  EXPECT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
  Seen seen;
  WorkerThread thread;
  started = thread.Start(&RecordMask, &seen);
  thread.Join();
  EXPECT_EQ(sched_setaffinity(0, sizeof own, &own), 0);
  return seen;
}

TEST(WorkerThread, RunsOnItsParentsWholeMask) {
  cpu_set_t parent;
  ASSERT_EQ(sched_getaffinity(0, sizeof parent, &parent), 0);
  bool started = false;
  const Seen seen = StartUnder(parent, started);
  ASSERT_TRUE(started);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_TRUE(CPU_EQUAL(&seen.mask, &parent));
}

// Two CPUs, the caller on one of them: the thread is started on the other
// alone and takes both back.
TEST(WorkerThread, TakesBothCpusOfATwoCpuMaskBack) {
  cpu_set_t parent;
  ASSERT_EQ(sched_getaffinity(0, sizeof parent, &parent), 0);
  if (CPU_COUNT(&parent) < 2) GTEST_SKIP() << "one CPU only";
  cpu_set_t two;
  CPU_ZERO(&two);
  int taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
    if (CPU_ISSET(cpu, &parent)) CPU_SET(cpu, &two), ++taken;
  }
  bool started = false;
  const Seen seen = StartUnder(two, started);
  ASSERT_TRUE(started);
  EXPECT_TRUE(CPU_EQUAL(&seen.mask, &two));
}

TEST(WorkerThread, LeavesAMaskOfOneCpuAsItIs) {
  const int here = sched_getcpu();
  ASSERT_GE(here, 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(here, &one);
  bool started = false;
  const Seen seen = StartUnder(one, started);
  ASSERT_TRUE(started);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_TRUE(CPU_EQUAL(&seen.mask, &one));
}

}  // namespace

#endif

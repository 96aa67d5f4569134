// A fixed set of threads that take trial indices from a shared counter.
#include "confidence/trial_threads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

// Counts the affinity mask rather than the machine, so a process confined to 2 of 8 CPUs gets 2;
// an unreadable mask gives 1.
int AvailableCpuCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

int ForEachIndex(int count, int threads, const std::function<void(int worker, int index)>& body) {
  std::atomic<int> next{0};
  auto work = [&](int worker) {
    for (int index = next.fetch_add(1); index < count; index = next.fetch_add(1)) {
      body(worker, index);
    }
  };
  // There are no more workers than indices; a count of 0 still gives one worker, which finds
  // nothing to do.
  const int wanted = std::max(1, std::min(threads, count));
  std::vector<std::thread> started;
  for (int worker = 1; worker < wanted; ++worker) {
    try {
      started.emplace_back(work, worker);
    } catch (const std::system_error&) {
      break;
    }
  }
  work(0);
  // The threads hold next and body by reference, so they must end before this function returns.
  for (std::thread& thread : started) thread.join();
  return int(started.size()) + 1;
}

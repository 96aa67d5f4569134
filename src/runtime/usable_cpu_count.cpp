// The CPUs this process may run on, from its affinity mask (a container or
// taskset limits them below the machine's count).
#include <sched.h>

#include <algorithm>
#include <cerrno>

#include "runtime/worker_pool.h"

int UsableCpuCount() {
  // The mask is sized for the machine: a set too small for the kernel's CPU
  // numbering gives EINVAL, and a larger one is tried.
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) return 1;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    const int result = sched_getaffinity(0, size, set);
    const int error = errno;
    const int count = result == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (result == 0) return std::max(count, 1);
    if (error != EINVAL) return 1;
  }
  return 1;
}

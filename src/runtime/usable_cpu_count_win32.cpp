// The CPUs this process may run on, from its affinity mask (start /affinity or
// a job object limits them below the machine's count).
#include <windows.h>

#include <bit>

#include "runtime/worker_pool.h"

int UsableCpuCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  // A process of more than one processor group sees only the mask of its
  // first; the group's count is still a sound number of workers.
  const int count = std::popcount(static_cast<unsigned long long>(process));
  return count > 0 ? count : 1;
}

// Floating-point traps: on for the program's own arithmetic from start-up,
// masked for the duration of calls into libraries that are not ours.
#pragma once

#include <cfenv>

#ifdef _WIN32
#include "runtime/fenv_win32.h"
#endif

// The faults the program traps, and the flags its masked computations test:
// invalid operation, division by zero and overflow.
inline constexpr int kFloatingPointFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// True where none of kFloatingPointFaults traps (a masked computation, such
// as a confidence trial): there only the flags can tell in which order the
// operations ran, so a computation may take a faster order of the same
// operations.
inline bool FloatingPointFaultsMasked() { return (fegetexcept() & kFloatingPointFaults) == 0; }

// Unmasks kFloatingPointFaults for x87 and SSE.
void EnableFloatingPointTraps();

// While alive, the traps are masked; on destruction the exception flags that
// the masked code raised are cleared and the previous traps are restored. The
// flags raised before, of the exceptions that were not trapped then, are put
// back, so masked code nested in masked code (a computation run with
// RunWithTrapsMasked) leaves the outer code's faults for it to find.
class MaskedFloatingPointTraps {
 public:
  MaskedFloatingPointTraps();
  ~MaskedFloatingPointTraps();
  MaskedFloatingPointTraps(const MaskedFloatingPointTraps&) = delete;
  MaskedFloatingPointTraps& operator=(const MaskedFloatingPointTraps&) = delete;

 private:
  int savedTraps_;
  std::fexcept_t savedFlags_;
};

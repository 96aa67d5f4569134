// The handlers that lead to runtime errors on POSIX systems: SIGFPE from the
// floating-point traps, and the end of the process from a handler.
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "runtime/fp_traps.h"
#include "runtime/line_writer.h"
#include "runtime/runtime_error.h"
#include "runtime/safe_output_file.h"

namespace {

void OnFloatingPointTrap(int, siginfo_t* info, void*) {
  switch (info->si_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV:
      EndWithRuntimeError(kRuntimeDivisionByZero, "division by zero");
    case FPE_FLTOVF:
      EndWithRuntimeError(kRuntimeOverflow, "floating-point overflow");
    default:
      EndWithRuntimeError(kRuntimeInvalidOperation, "invalid floating-point operation");
  }
}

}  // namespace

void EndWithRuntimeError(int code, std::string_view what) noexcept {
  // Threads that fault together (the workers of one batch) end the run once:
  // the first writes its line and exits, the others wait for the end. A fault
  // while that thread itself is at it ends the process at once.
  static std::atomic<pid_t> endingThread{0};
  static_assert(std::atomic<pid_t>::is_always_lock_free, "used from a signal handler");
  const pid_t self = ::gettid();
  pid_t first = 0;
  if (!endingThread.compare_exchange_strong(first, self)) {
    if (first == self) ::_exit(code);
    for (;;) ::pause();
  }
  FlushOpenWritersQuietly();
  // A worker's trap can come while the calling thread creates an output file.
  EndPendingOutputs();
  ::_exit(ReportRuntimeError(code, what));
}

void InstallRuntimeErrorHandlers() {
  struct sigaction action = {};
  action.sa_sigaction = OnFloatingPointTrap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);

  // A reader that has gone away makes write() fail with EPIPE, which becomes a
  // runtime error line on standard error, instead of killing the process; a
  // file past the file-size limit makes it fail with EFBIG, a runtime error
  // that keeps the earlier file.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  InstallPendingOutputCleanup();

  EnableFloatingPointTraps();
}

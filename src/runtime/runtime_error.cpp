// Runtime error lines and the handlers that lead to them.
#include "runtime/runtime_error.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "runtime/fp_traps.h"
#include "runtime/line_writer.h"
#include "runtime/safe_output_file.h"

namespace {

// Appends text to a fixed buffer without allocating; returns the new length.
std::size_t AppendTo(char* out, std::size_t used, std::size_t capacity, std::string_view text) {
  std::size_t n = std::min(text.size(), capacity - used);
  std::memcpy(out + used, text.data(), n);
  return used + n;
}

std::size_t AppendNumber(char* out, std::size_t used, std::size_t capacity, int value) {
  char digits[16];
  int count = 0;
  unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
  do {
    digits[count++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) used = AppendTo(out, used, capacity, "-");
  while (count > 0 && used < capacity) out[used++] = digits[--count];
  return used;
}

bool WriteAllQuietly(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    size -= std::size_t(done);
  }
  return true;
}

// The runtime error line, cut to fit `capacity` bytes but always with its line
// end; returns its length.
std::size_t FormatRuntimeErrorLine(char* line, std::size_t capacity, int code,
                                   std::string_view what) noexcept {
  std::size_t used = AppendTo(line, 0, capacity, "Runtime error ");
  used = AppendNumber(line, used, capacity, code);
  used = AppendTo(line, used, capacity - 2, ": ");
  used = AppendTo(line, used, capacity - 2, what);
  return AppendTo(line, used, capacity, "\r\n");
}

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

int ReportRuntimeError(int code, std::string_view what) noexcept {
  // An output file cut short by the error never reaches its name; the earlier
  // file stays.
  RemovePendingOutputs();
  char line[512];
  const std::size_t used = FormatRuntimeErrorLine(line, sizeof line, code, what);
  if (!WriteAllQuietly(STDOUT_FILENO, line, used)) WriteAllQuietly(STDERR_FILENO, line, used);
  return code;
}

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

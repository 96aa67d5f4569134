// Runtime error lines and the handlers that lead to them.
#include "platform/runtime_error.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/fp_traps.h"
#include "platform/line_writer.h"

namespace {

// Writers that are open; a fixed table, so that the trap handler can walk it
// without allocating.
constexpr int kMaxOpenWriters = 8;
LineWriter* openWriters[kMaxOpenWriters] = {};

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

void OnFloatingPointTrap(int, siginfo_t* info, void*) {
  switch (info->si_code) {
    case FPE_FLTDIV:
    case FPE_INTDIV:
      RuntimeError(kRuntimeDivisionByZero, "division by zero");
    case FPE_FLTOVF:
      RuntimeError(kRuntimeOverflow, "floating-point overflow");
    default:
      RuntimeError(kRuntimeInvalidOperation, "invalid floating-point operation");
  }
}

void OnHeapExhausted() { RuntimeError(kRuntimeHeapOverflow, "heap overflow"); }

}  // namespace

void RegisterOpenWriter(LineWriter* writer) {
  for (LineWriter*& slot : openWriters) {
    if (slot == nullptr) {
      slot = writer;
      return;
    }
  }
}

void UnregisterOpenWriter(LineWriter* writer) {
  for (LineWriter*& slot : openWriters) {
    if (slot == writer) slot = nullptr;
  }
}

void RuntimeError(int code, std::string_view what) {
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
  for (LineWriter* writer : openWriters) {
    if (writer != nullptr) writer->FlushQuietly();
  }
  char line[512];
  std::size_t used = AppendTo(line, 0, sizeof line, "Runtime error ");
  used = AppendNumber(line, used, sizeof line, code);
  used = AppendTo(line, used, sizeof line - 2, ": ");
  used = AppendTo(line, used, sizeof line - 2, what);
  used = AppendTo(line, used, sizeof line, "\r\n");
  if (!WriteAllQuietly(STDOUT_FILENO, line, used)) WriteAllQuietly(STDERR_FILENO, line, used);
  ::_exit(code);
}

void RuntimeErrorFromErrno(int errnoValue, std::string_view operation) {
  int code = errnoValue != 0 ? errnoValue : EIO;
  char text[400];
  std::size_t used = AppendTo(text, 0, sizeof text, operation);
  used = AppendTo(text, used, sizeof text, ": ");
  used = AppendTo(text, used, sizeof text,
                  ::strerrordesc_np(code) ? ::strerrordesc_np(code) : "error");
  RuntimeError(code, std::string_view(text, used));
}

void InstallRuntimeErrorHandlers() {
  std::set_new_handler(OnHeapExhausted);

  struct sigaction action = {};
  action.sa_sigaction = OnFloatingPointTrap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);

  // A reader that has gone away makes write() fail with EPIPE, which becomes a
  // runtime error line on standard error, instead of killing the process.
  signal(SIGPIPE, SIG_IGN);

  EnableFloatingPointTraps();
}

// Runtime error lines (the handlers that lead to them are in runtime_error_posix.cpp
// and runtime_error_win32.cpp).
#include "runtime/runtime_error.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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

// Console output through the line writer, console input by single bytes so that
// a wait takes no more of standard input than its own line.
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/line_writer.h"
#include "platform/runtime_error.h"

namespace {

LineWriter& StandardOutput() {
  static LineWriter writer(STDOUT_FILENO, LineWriter::Flush::eachLine, "standard output");
  return writer;
}

}  // namespace

void ConsoleWriteLine(std::string_view text) { StandardOutput().WriteLine(text); }

void ConsoleWrite(std::string_view text) { StandardOutput().Write(text); }

void DiagnosticWriteLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t put = ::write(STDERR_FILENO, p, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    p += put;
    left -= std::size_t(put);
  }
}

void WaitForEnter() {
  for (;;) {
    char c;
    ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got == 0) return;
    if (got < 0) {
      if (errno == EINTR) continue;
      RuntimeErrorFromErrno(errno, "reading standard input");
    }
    if (c == '\n') return;
  }
}

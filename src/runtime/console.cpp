// Console output through the line writer, console input by single bytes so that
// a wait takes no more of standard input than its own line.
#include "runtime/console.h"

#include <unistd.h>

#include <cerrno>

#include "runtime/line_writer.h"
#include "runtime/runtime_error.h"

namespace {

LineWriter& StandardOutput() {
  static LineWriter writer(STDOUT_FILENO, LineWriter::Flush::eachLine, "standard output");
  return writer;
}

LineWriter& StandardError() {
  static LineWriter writer(STDERR_FILENO, LineWriter::Flush::bestEffort, "standard error");
  return writer;
}

}  // namespace

void ConsoleWriteLine(std::string_view text) { StandardOutput().WriteLine(text); }

void ConsoleWrite(std::string_view text) { StandardOutput().Write(text); }

void ErrorWriteLine(std::string_view text) { StandardError().WriteLine(text); }

void ErrorWrite(std::string_view text) { StandardError().Write(text); }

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

void WaitForEnter(std::string_view prompt) {
  if (::isatty(STDIN_FILENO) != 0) ErrorWrite(prompt);
  WaitForEnter();
}

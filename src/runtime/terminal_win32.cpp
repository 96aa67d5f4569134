// Terminals on Windows: a console, which GetConsoleMode answers for (_isatty
// says yes to every character device, NUL too), that takes the escapes once
// virtual terminal processing is on; an older console that refuses it shows
// no progress line rather than the escapes as text.
#include <io.h>
#include <windows.h>

#include "runtime/terminal.h"

bool IsTerminal(int fd) {
  if (_isatty(fd) == 0) return false;
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || GetConsoleMode(console, &mode) == 0) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

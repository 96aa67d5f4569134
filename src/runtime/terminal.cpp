// Terminals by isatty(3).
#include "runtime/terminal.h"

#include <unistd.h>

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

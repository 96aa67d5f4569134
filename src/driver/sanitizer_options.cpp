// Built into the program only with the sanitizers. Every exit status of the
// program means something (1 after a message of its own, the runtime error
// numbers), and the sanitizers end a run with status 1 after a report unless
// told otherwise; so a report aborts instead, and a faulty run can never pass
// for one that ended with its own message. Options given in the environment
// still take precedence. The display libraries (SDL2 and the X and D-Bus
// libraries under it) are not built with the sanitizers and keep some memory
// to the end: their leaks are suppressed, without a table of them on standard
// error, while a leak of our own still fails the run.

#include "window_library_leaks.h"

extern "C" const char* __asan_default_options() { return "abort_on_error=1"; }

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" const char* __lsan_default_suppressions() { return kWindowLibraryLeaks; }

extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}

extern "C" const char* __tsan_default_options() { return "halt_on_error=1:abort_on_error=1"; }

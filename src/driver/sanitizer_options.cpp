// Built into the program only with the sanitizers. Every exit status of the
// program means something (1 after a message of its own, the runtime error
// numbers), and the sanitizers end a run with status 1 after a report unless
// told otherwise; so a report aborts instead, and a faulty run can never pass
// for one that ended with its own message. Options given in the environment
// still take precedence.

extern "C" const char* __asan_default_options() { return "abort_on_error=1"; }

extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}

extern "C" const char* __tsan_default_options() { return "halt_on_error=1:abort_on_error=1"; }

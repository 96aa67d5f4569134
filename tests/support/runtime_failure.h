// Catching the runtime error that a piece of code ends the run with, so that a
// test can look at its number and text instead of at a process exit.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <optional>

#include "runtime/runtime_error.h"

// The RuntimeFailure that `body` throws, or nothing if it returns.
template <class Body>
std::optional<RuntimeFailure> CaughtRuntimeFailure(Body body) {
  try {
    body();
  } catch (const RuntimeFailure& failure) {
    return failure;
  }
  return std::nullopt;
}

// For a death test's child, where code runs under limits that the test process
// itself must not take (a file-size limit): runs `body` and ends the process
// as the program ends a run, with the number of the RuntimeFailure it throws
// as the exit status (0 if it returns) and the runtime error line on standard
// error, where the death test looks.
template <class Body>
[[noreturn]] void ExitAsTheProgramWould(Body body) {
  const std::optional<RuntimeFailure> failure = CaughtRuntimeFailure(body);
  if (failure) std::fprintf(stderr, "Runtime error %d: %s\n", failure->code(), failure->what());
  std::fflush(stderr);
  ::_exit(failure ? failure->code() : 0);
}

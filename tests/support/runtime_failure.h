// Catching the runtime error that a piece of code ends the run with, so that a
// test can look at its number and text instead of at a process exit.
#pragma once

#include <optional>

#include "platform/runtime_error.h"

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

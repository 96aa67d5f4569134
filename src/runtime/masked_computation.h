// Running a computation with the floating-point traps masked, so that a fault
// in it comes back to the caller as a result instead of ending the process:
// for programs that run many computations (many reductions) in one process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// How a computation ended, in the manner of a solver's termination type.
enum class ComputationTermination : std::uint8_t {
  success,
  fatalMessage,        // one of the program's own messages (a fit that did not factorise)
  runtimeError,        // a runtime error, such as heap exhaustion (203)
  floatingPointFault,  // a division by zero, an overflow or an invalid operation
  nonFiniteResult,     // a result that is infinite or not a number (checked by the caller)
};

struct ComputationOutcome {
  ComputationTermination termination = ComputationTermination::success;
  // The exit status the same failure gives a run of the program: 1 for a
  // message, the runtime error number, 200, 205 or 207 for a fault; 0 for a
  // success and for a non-finite result, which the program's input cannot give.
  int code = 0;
  // The message line, the runtime error's text or the faults raised; empty for
  // a success.
  std::string message;
  bool ok() const { return termination == ComputationTermination::success; }
};

// Runs `computation` in the calling thread with the traps for invalid
// operation, division by zero and overflow masked and their flags cleared,
// then restores the traps as they were. A FatalMessage, a RuntimeFailure or a
// std::bad_alloc (as runtime error 203) that leaves it is caught and returned;
// otherwise a raised flag is a floatingPointFault: code and message name the
// fault that the traps would have stopped the run with (when several were
// raised, whose first came cannot be told, and the lowest number is given).
// The computation's arithmetic is unchanged by the masking, so a success gives
// exactly the bits that a run with the traps enabled gives. Other exceptions
// pass through.
ComputationOutcome RunWithTrapsMasked(const std::function<void()>& computation);

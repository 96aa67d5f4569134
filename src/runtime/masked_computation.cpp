// A computation with the traps masked, its faults read from the flags.
#include "runtime/masked_computation.h"

#include <cfenv>
#include <new>

#include "runtime/fatal_message.h"
#include "runtime/fp_traps.h"
#include "runtime/runtime_error.h"

namespace {

ComputationOutcome Failure(ComputationTermination termination, int code, std::string message) {
  return {termination, code, std::move(message)};
}

// The fault with the lowest runtime error number among the raised flags.
ComputationOutcome FaultFromFlags(int raised) {
  if ((raised & FE_DIVBYZERO) != 0) {
    return Failure(ComputationTermination::floatingPointFault, kRuntimeDivisionByZero,
                   "division by zero");
  }
  if ((raised & FE_OVERFLOW) != 0) {
    return Failure(ComputationTermination::floatingPointFault, kRuntimeOverflow,
                   "floating-point overflow");
  }
  return Failure(ComputationTermination::floatingPointFault, kRuntimeInvalidOperation,
                 "invalid floating-point operation");
}

}  // namespace

ComputationOutcome RunWithTrapsMasked(const std::function<void()>& computation) {
  MaskedFloatingPointTraps masked;
  std::feclearexcept(FE_ALL_EXCEPT);
  ComputationOutcome outcome;
  try {
    computation();
  } catch (const FatalMessage& message) {
    outcome = Failure(ComputationTermination::fatalMessage, 1, message.line());
  } catch (const RuntimeFailure& failure) {
    outcome = Failure(ComputationTermination::runtimeError, failure.code(), failure.text());
  } catch (const std::bad_alloc&) {
    outcome = Failure(ComputationTermination::runtimeError, kRuntimeHeapOverflow, "heap overflow");
  }
  // A fault comes first: with the traps enabled the run would have ended at
  // it, before anything that its non-finite values led to.
  const int raised = std::fetestexcept(kFloatingPointFaults);
  if (raised != 0) return FaultFromFlags(raised);
  return outcome;
}

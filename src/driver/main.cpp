// Entry point: start-up tables, then the run sequence; the run's end, whether
// complete, by a message of the program's own or by a runtime error.
#include <new>

#include "driver/run_sequence.h"
#include "model/reduction_state.h"
#include "numerics/bessel.h"
#include "platform/console.h"
#include "platform/fatal_message.h"
#include "platform/runtime_error.h"

int main(int argc, char** argv) {
  InstallRuntimeErrorHandlers();
  try {
    if (!BuildBesselTables()) {
      ConsoleWriteLine(" Primary FON spline fit failed:  too many knots or not interlaced?");
    }
    static ReductionState state;
    try {
      return RunSequence(argc - 1, argv + 1, state);
    } catch (const FatalMessage& message) {
      ConsoleWriteLine(message.line());
      return 1;
    }
  } catch (const RuntimeFailure& failure) {
    return ReportRuntimeError(failure.code(), failure.text());
  } catch (const std::bad_alloc&) {
    return ReportRuntimeError(kRuntimeHeapOverflow, "heap overflow");
  }
}

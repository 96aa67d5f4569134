// Entry point: start-up tables, then the run sequence.
#include "driver/run_sequence.h"
#include "input/sheet_error.h"
#include "model/reduction_state.h"
#include "numerics/bessel.h"
#include "platform/console.h"
#include "platform/fatal_message.h"
#include "platform/runtime_error.h"

int main(int argc, char** argv) {
  InstallRuntimeErrorHandlers();
  if (!BuildBesselTables()) {
    ConsoleWriteLine(" Primary FON spline fit failed:  too many knots or not interlaced?");
  }
  static ReductionState state;
  try {
    return RunSequence(argc - 1, argv + 1, state);
  } catch (const FatalMessage& message) {
    ConsoleWriteLine(message.line());
    return 1;
  } catch (const SheetError& error) {
    DiagnosticWriteLine(error.line());
    return 1;
  }
}

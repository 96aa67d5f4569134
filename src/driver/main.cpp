// Entry point: start-up tables, the command line, then the run sequence; the
// run's end, whether complete, by a message of the program's own or by a
// runtime error.
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "driver/run_sequence.h"
#include "input/sheet_error.h"
#include "model/reduction_state.h"
#include "numerics/bessel.h"
#include "runtime/console.h"
#include "runtime/fatal_message.h"
#include "runtime/program_arguments.h"
#include "runtime/runtime_error.h"

namespace {

constexpr int kUsageErrorStatus = 2;

// Writes text line by line to standard output, each line with CR LF.
void WriteLines(std::string_view text) {
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    ConsoleWriteLine(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  ConsoleWriteLine(text);
}

}  // namespace

int main(int argc, char** argv) {
  InstallRuntimeErrorHandlers();
  try {
    if (!BuildBesselTables()) {
      ConsoleWriteLine(" Primary FON spline fit failed:  too many knots or not interlaced?");
    }
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    CommandLine command = ParseCommandLine(int(pointers.size()), pointers.data());
    switch (command.action) {
      case CommandLine::Action::help:
      case CommandLine::Action::version:
        WriteLines(command.text);
        return 0;
      case CommandLine::Action::usageError:
        ErrorWriteLine(command.text);
        return kUsageErrorStatus;
      case CommandLine::Action::run:
        break;
    }
    static ReductionState state;
    try {
      return RunSequence(command.options, state);
    } catch (const FatalMessage& message) {
      ConsoleWriteLine(message.line());
      return 1;
    } catch (const SheetError& error) {
      ErrorWriteLine(error.line());
      return 1;
    }
  } catch (const RuntimeFailure& failure) {
    return ReportRuntimeError(failure.code(), failure.text());
  } catch (const std::bad_alloc&) {
    return ReportRuntimeError(kRuntimeHeapOverflow, "heap overflow");
  }
}

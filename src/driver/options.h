// The command line: `zonal [OPTIONS] FILE`, GNU style (-h, --help, -b -o DIR as
// -bo DIR, --output-dir=DIR, `--` ending the options, options anywhere among
// the arguments).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/run_exports.h"
#include "numerics/ext_real.h"
#include "platform/worker_pool.h"

// What a run is asked to do. A new option is one field here and one line in
// ParseCommandLine.
struct RunOptions {
  std::vector<std::string> files;  // every argument that is not an option; a run needs one
  bool batch = false;              // -b, --batch: no waits for Enter, no window
  std::string outputDir;           // -o, --output-dir: where output files go; "" the current one
  ExportPaths exports;             // the report, JSON, CSV and wavefront files asked for
  int threads = WorkerPool::kUsableCpus;  // --threads: threads of the computation; all CPUs
  // --target-conic K0: the conic constant of the surface the mirror is judged
  // against besides the paraboloid; the paraboloid's -1 asks for nothing more.
  ExtReal targetConic = -1.0L;
};

// The outcome of reading the command line.
struct CommandLine {
  enum class Action { run, help, version, usageError };
  Action action = Action::run;
  RunOptions options;  // for run
  // help: the help text; version: the version line; usageError: the one line
  // for standard error, naming the fault and `zonal --help`. Lines are
  // separated by '\n' and carry no line end of their own at the end.
  std::string text;
};

// Reads argv[1..argc-1]. The number of files is not checked here (a run with
// none or several prints the usage line of the run itself). Usage errors: an
// unknown option, an option without its value, a value the option does not
// take, an --output-dir that is not an existing directory, and a
// --target-conic that is not a finite number (read in full by strtold, so
// "-1.2" is the extended-precision number nearest to -1.2).
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The path of the output file `name` in the directory the options name.
std::string OutputPath(const RunOptions& options, std::string_view name);

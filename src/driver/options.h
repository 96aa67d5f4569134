// The command line: `zonal [OPTIONS] FILE`, GNU style (-h, --help, -b -o DIR as
// -bo DIR, --output-dir=DIR, `--` ending the options, options anywhere among
// the arguments).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/confidence_statement.h"
#include "driver/run_exports.h"
#include "driver/run_images.h"
#include "numerics/ext_real.h"

// What a run is asked to do. A new option is one field here and one line in
// ParseCommandLine.
struct RunOptions {
  std::vector<std::string> files;  // every argument that is not an option; a run needs one
  bool batch = false;              // -b, --batch: no waits for Enter, no window
  std::string outputDir;           // -o, --output-dir: where output files go; "" the current one
  ExportPaths exports;             // the report, JSON, CSV and wavefront files asked for
  // --target-conic K0: the conic constant of the surface the mirror is judged
  // against besides the paraboloid; the paraboloid's -1 asks for nothing more.
  // Given, it stands over a measurement sheet's target_conic.
  std::optional<ExtReal> targetConic;
  // --trials N, --seed S, --repeatability MM: the confidence statement;
  // `asked` is set when any of them is given.
  ConfidenceRequest confidence;
  // --images DIR, --knife L[,K], --ronchi LPI[,OFFSET], --clear-centre,
  // --defocus W20, --pinhole, --wave-optics: the pictures of the mirror and what
  // they show.
  ImageOptions images;
  int threads = 0;       // --threads N: the threads a run computes with; 0 every CPU it may use
  bool classic = false;  // --classic: write the sheet FILE as a classic file, no run
  bool mask = false;     // --mask: design the mask and the sheet of the mirror sheet FILE, no run
  bool quiet = false;    // -q, --quiet: no progress line on standard error
  // --quoted: a classic file's run prints the figures to quote after the
  // summary, and their intervals in the confidence block (a sheet's always).
  bool quoted = false;
  bool compare =
      false;  // --compare: the sessions FILE... of one mirror, each against the one before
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
// take (--trials outside 0 .. kMaxTrials, --threads outside 1 .. 256, a
// --seed that is not a whole number from 0 to 2^64 - 1, a --repeatability
// that is not a finite length above 0), an --output-dir that is not an
// existing directory, a --target-conic that is not a finite number (read in
// full by strtold, so "-1.2" is the extended-precision number nearest to
// -1.2), and --classic with a FILE that is not a measurement sheet (a name
// ending in ".toml"); the same for --mask, which
// also excludes --classic.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The path of the output file `name` in the directory the options name.
std::string OutputPath(const RunOptions& options, std::string_view name);

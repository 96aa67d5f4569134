// Options parsed by CLI11, with help laid out as GNU programs lay it out.
#include "driver/options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "input/sheet_reader.h"

namespace {

constexpr const char* kProgram = "zonal";
constexpr const char* kSeeHelp = " (see zonal --help)";

// Usage first, then what the program does, the file, the options and where to
// read more; option names as "-b, --batch".
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    std::string out = "Usage: zonal [OPTIONS] FILE\n\n";
    out += make_description(app);
    out += make_positionals(app);
    out += make_groups(app, CLI::AppFormatMode::Normal);
    out += "\n" + make_footer(app);
    return out;
  }
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    if (positional) return option->get_name(true, false);
    std::string names;
    for (const std::string& s : option->get_snames()) names += (names.empty() ? "-" : ", -") + s;
    for (const std::string& l : option->get_lnames()) names += (names.empty() ? "--" : ", --") + l;
    return names;
  }
};

// The first argument left over that looks like an option, or "".
std::string UnknownOption(const std::vector<std::string>& remaining) {
  for (const std::string& argument : remaining) {
    if (argument != "--" && argument.size() > 1 && argument[0] == '-') return argument;
  }
  return "";
}

std::string DirectoryFault(const std::string& dir) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(dir, error);
  if (std::filesystem::is_directory(status)) return "";
  if (std::filesystem::exists(status)) return "is not a directory";
  return "no such directory; create it first";
}

// Reads the whole text as a finite number; false for anything else (empty,
// trailing characters, out of range, infinity, not a number).
bool ReadConicConstant(const std::string& text, ExtReal& value) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  // A number beyond the range raises the overflow flag inside strtold, which
  // the program's traps would turn into a runtime error: the conversion runs
  // with the traps held, and the flags it raised are dropped with them.
  std::fenv_t held;
  std::feholdexcept(&held);
  errno = 0;
  char* end = nullptr;
  const ExtReal parsed = std::strtold(text.c_str(), &end);
  std::fesetenv(&held);
  if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// The value of a text of decimal digits alone that fits 64 bits.
std::optional<std::uint64_t> WholeNumber(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0) return std::nullopt;
  return std::uint64_t(value);
}

// The value of a text that is a finite number above 0 and nothing else.
std::optional<ExtReal> PositiveLength(const std::string& text) {
  ExtReal value = 0.0L;
  if (!ReadConicConstant(text, value) || !(value > 0.0L)) return std::nullopt;
  return value;
}

CommandLine UsageError(std::string line) {
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  CommandLine result;
  result.action = CommandLine::Action::usageError;
  result.text = std::string(kProgram) + ": error: " + line + kSeeHelp;
  return result;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine result;
  RunOptions& o = result.options;

  CLI::App app(
      "Reduces the zone readings of a Foucault (knife-edge), caustic or poor man's caustic\n"
      "test of a concave telescope mirror to its surface profile, best-fit parabola, conic\n"
      "fit, wavefront error, Strehl ratio and far-field pattern. Writes MIRROR.GGP and\n"
      "MIRROR.PNG, prints a summary and shows the deviation from the parabola.",
      kProgram);
  app.formatter(std::make_shared<HelpFormatter>());
  app.get_formatter()->column_width(24);
  app.get_formatter()->label("Positionals", "Argument");
  app.footer(
      "Remarks about the file go to standard error as FILE:LINE: warning: ...; man zonal\n"
      "describes the file, every message and what to do about it.");
  app.allow_extras();
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("--version", std::string(kProgram) + " " + ZONAL_VERSION,
                       "print the version and exit");
  app.add_option("FILE", o.files, "a measurement file or a sheet (*.toml); -x names after --")
      ->option_text(" ");

  app.add_flag("-b,--batch", o.batch, "no waits for Enter and no window");
  app.add_option("-o,--output-dir", o.outputDir, "write the output files into DIR (it must exist)")
      ->type_name("DIR")
      ->take_last();
  app.add_option("--report", o.exports.report,
                 "write the report, one HTML page with figures and charts, to FILE")
      ->type_name("FILE")
      ->take_last();
  app.add_option("--json", o.exports.json,
                 "write every input and result as JSON to FILE (- for standard output)")
      ->type_name("FILE")
      ->take_last();
  app.add_option("--csv", o.exports.csv, "write the profile on the 1 mm grid as CSV to FILE")
      ->type_name("FILE")
      ->take_last();
  app.add_option("--wft", o.exports.wft,
                 "write the wavefront error as a grid for interferometry tools to FILE")
      ->type_name("FILE")
      ->take_last();
  std::string targetConic;
  app.add_option("--target-conic", targetConic,
                 "judge the mirror also against the conic of constant K0\n"
                 "(0 sphere, -1 paraboloid: the default, < -1 hyperboloid)")
      ->type_name("K0")
      ->take_last();
  app.add_option("--trials", o.confidence.trials,
                 "trials of the confidence statement (default 2000; 0: none)")
      ->type_name("N")
      ->take_last();
  std::string seed;
  app.add_option("--seed", seed, "seed of the trials' random numbers (default 1)")
      ->type_name("S")
      ->take_last();
  std::string repeatability;
  app.add_option("--repeatability", repeatability,
                 "scatter (sigma) of one reading, for one set of readings")
      ->type_name("MM")
      ->take_last();
  app.add_option("--threads", o.threads, "threads to compute with (default: every CPU)")
      ->type_name("N")
      ->take_last();
  app.add_flag("--classic", o.classic, "print the sheet FILE as a classic file and exit");
  app.add_flag("--mask", o.mask, "write the mask and the sheet of a mirror sheet FILE and exit");
  app.add_flag("--compare", o.compare,
               "compare the sessions FILE... of one mirror (sheets or classic files), each with\n"
               "the one before it: what changed and the glass removed");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.action = CommandLine::Action::help;
    result.text = app.help();
    while (!result.text.empty() && result.text.back() == '\n') result.text.pop_back();
    return result;
  } catch (const CLI::CallForVersion& version) {
    result.action = CommandLine::Action::version;
    result.text = version.what();
    return result;
  } catch (const CLI::ParseError& error) {
    return UsageError(error.what());
  }

  std::string unknown = UnknownOption(app.remaining());
  if (!unknown.empty()) return UsageError("unknown option '" + unknown + "'");
  if (o.confidence.trials < 0 || o.confidence.trials > kMaxTrials) {
    return UsageError("--trials " + std::to_string(o.confidence.trials) + ": not in 0 .. " +
                      std::to_string(kMaxTrials));
  }
  if (app.count("--threads") > 0 && (o.threads < 1 || o.threads > WorkerPool::kMaxThreads)) {
    return UsageError("--threads " + std::to_string(o.threads) + ": not in 1 .. " +
                      std::to_string(WorkerPool::kMaxThreads));
  }
  if (app.count("--seed") > 0) {
    const std::optional<std::uint64_t> value = WholeNumber(seed);
    if (!value) return UsageError("--seed '" + seed + "': not a whole number from 0 to 2^64 - 1");
    o.confidence.seed = *value;
  }
  if (app.count("--repeatability") > 0) {
    const std::optional<ExtReal> sigma = PositiveLength(repeatability);
    if (!sigma) {
      return UsageError("--repeatability '" + repeatability + "': not a length above 0 mm");
    }
    o.confidence.repeatability = sigma;
  }
  o.confidence.asked =
      app.count("--trials") + app.count("--seed") + app.count("--repeatability") > 0;
  if (o.classic && o.files.size() == 1 && !IsSheetFileName(o.files[0])) {
    return UsageError("--classic takes a measurement sheet, a FILE ending in .toml ('" +
                      o.files[0] + "')");
  }
  if (o.mask && o.classic) return UsageError("--mask and --classic: give one of them");
  if (o.compare && (o.mask || o.classic)) {
    return UsageError("--compare with --mask or --classic: give one of them");
  }
  if (o.compare && !o.exports.wft.empty()) {
    return UsageError("--wft is the wavefront of one session; --compare writes none");
  }
  if (o.mask && o.files.size() == 1 && !IsSheetFileName(o.files[0])) {
    return UsageError("--mask takes a sheet that describes the mirror, a FILE ending in .toml ('" +
                      o.files[0] + "')");
  }
  if (app.count("--output-dir") > 0) {
    std::string fault = DirectoryFault(o.outputDir);
    if (!fault.empty()) return UsageError("--output-dir '" + o.outputDir + "': " + fault);
  }
  if (app.count("--target-conic") > 0) {
    ExtReal k0 = 0.0L;
    if (!ReadConicConstant(targetConic, k0)) {
      return UsageError("--target-conic '" + targetConic + "': not a finite number");
    }
    o.targetConic = k0;
  }
  return result;
}

std::string OutputPath(const RunOptions& options, std::string_view name) {
  if (options.outputDir.empty()) return std::string(name);
  return (std::filesystem::path(options.outputDir) / name).string();
}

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
#include <limits>
#include <optional>
#include <system_error>

#include "input/sheet_reader.h"
#include "runtime/file_system_path.h"

namespace {

// The usage line in make_help and the hint in kSeeHelp spell the name out themselves, so a change
// here has to be made there too.
constexpr const char* kProgram = "zonal";
constexpr const char* kSeeHelp = " (see zonal --help)";

// Usage first, then what the program does, the file, the options and where to
// read more; option names as "-b, --batch".
class HelpFormatter : public CLI::Formatter {
 public:
  // The name and the mode passed in are ignored: the usage line is fixed and the groups are laid
  // out in normal mode whatever was asked for. The other parts come from the base class.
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
    // The separator depends on whether names is still empty, so an option without a short name
    // starts with its long one: "--json", not ", --json".
    for (const std::string& s : option->get_snames()) names += (names.empty() ? "-" : ", -") + s;
    for (const std::string& l : option->get_lnames()) names += (names.empty() ? "--" : ", --") + l;
    return names;
  }
};

// The first argument left over that looks like an option, or "".
std::string UnknownOption(const std::vector<std::string>& remaining) {
  for (const std::string& argument : remaining) {
    // A lone "-" is one character long and is not taken for an option, nor is the bare separator
    // "--".
    if (argument != "--" && argument.size() > 1 && argument[0] == '-') return argument;
  }
  return "";
}

std::string DirectoryFault(const std::string& dir) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(FileSystemPath(dir), error);
  if (std::filesystem::is_directory(status)) return "";
  if (std::filesystem::exists(status)) return "is not a directory";
  return "no such directory; create it first";
}

// Why a text is not a number an option takes: "" when it is one.
constexpr const char* kNotFinite = "not a finite number";
constexpr const char* kTooSmall = "too small (it underflows extended precision)";

// Reads the whole text as a finite number; false for anything else (empty,
// trailing characters, out of range, infinity, not a number), with the
// reason in `why`: a number so small that it underflows (a denormal, or one
// that reads as 0 though its digits are not all 0) is too small, not
// infinite.
bool ReadConicConstant(const std::string& text, ExtReal& value, const char** why = nullptr) {
  if (why != nullptr) *why = kNotFinite;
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
  if (end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  if (errno == ERANGE) {
    if (why != nullptr && std::fabs(parsed) < 1.0L) *why = kTooSmall;
    return false;
  }
  value = parsed;
  return true;
}

// The value of a text of decimal digits alone that fits 64 bits.
std::optional<std::uint64_t> WholeNumber(const std::string& text) {
  // strtoull would take a sign and wrap it round, turning "-1" into 2^64 - 1, so anything but
  // digits is refused beforehand.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  // 18446744073709551616, which is 2^64, is the first value to end here; one less still fits.
  if (errno != 0) return std::nullopt;
  return std::uint64_t(value);
}

// The value of a text that is a finite number above 0 and nothing else; why
// not, in `why`.
std::optional<ExtReal> PositiveLength(const std::string& text, std::string& why) {
  ExtReal value = 0.0L;
  const char* reason = nullptr;
  if (!ReadConicConstant(text, value, &reason)) {
    why = reason == kTooSmall ? std::string(kTooSmall) : "not a length above 0 mm";
    return std::nullopt;
  }
  if (!(value > 0.0L)) {
    why = "not a length above 0 mm";
    return std::nullopt;
  }
  return value;
}

// A count as written, sign and digits: anything else is no number at all.
bool LooksLikeACount(const std::string& text) {
  const std::size_t digits = text.size() > 1 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

// A count given in decimal digits alone ("010" is ten, not eight as a C
// literal would read it), up to the largest int.
std::optional<int> DecimalCount(const std::string& text) {
  const std::optional<std::uint64_t> value = WholeNumber(text);
  if (!value || *value > std::uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
  return int(*value);
}

// The first option given beside a mode that runs no reduction (--classic,
// --mask) and asks for what only a run does (an export, a confidence option,
// a target, the output directory, which the mask's files do use), or "".
std::string RunOnlyOption(const CLI::App& app, const char* mode) {
  if (app.count(mode) == 0) return "";
  for (const char* option :
       {"--report", "--json", "--csv", "--wft", "--target-conic", "--trials", "--seed",
        "--repeatability", "--roc-uncertainty", "--quoted", "--output-dir"}) {
    // The mask's two files go where the output directory says.
    if (std::string_view(mode) == "--mask" && std::string_view(option) == "--output-dir") continue;
    if (app.count(option) > 0) return option;
  }
  return "";
}

// An export named "" (nothing would be written, silently), or "-" for more
// than one export (standard output holds one): the one line, or "".
std::string ExportNameFault(const CLI::App& app, const ExportPaths& exports) {
  const std::pair<const char*, const std::string*> named[] = {{"--report", &exports.report},
                                                              {"--json", &exports.json},
                                                              {"--csv", &exports.csv},
                                                              {"--wft", &exports.wft}};
  const char* toStandardOutput = nullptr;
  for (const auto& [option, path] : named) {
    if (app.count(option) > 0 && path->empty()) {
      return std::string(option) + " '': an empty file name; give a name, or - for standard output";
    }
    if (*path != "-") continue;
    if (toStandardOutput != nullptr) {
      return std::string(toStandardOutput) + " - and " + option +
             " -: standard output takes one export";
    }
    toStandardOutput = option;
  }
  return "";
}

// Line breaks become blanks so that a message, including one taken from CLI11, stays on a single
// line between the program name and the help hint.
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
  std::string trials;
  app.add_option("--trials", trials, "trials of the confidence statement (default 2000; 0: none)")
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
  std::string rocUncertainty;
  app.add_option("--roc-uncertainty", rocUncertainty,
                 "uncertainty (sigma) of the tape's roc, for relative readings")
      ->type_name("MM")
      ->take_last();
  std::string threads;
  app.add_option("--threads", threads, "threads to compute with (default: every CPU)")
      ->type_name("N")
      ->take_last();
  app.add_flag("--classic", o.classic, "print the sheet FILE as a classic file and exit");
  app.add_flag("--mask", o.mask, "write the mask and the sheet of a mirror sheet FILE and exit");
  app.add_flag("--quoted", o.quoted,
               "print the figures to quote, against the reference surface with the\n"
               "method's own error removed (a sheet prints them always)");
  app.add_flag("-q,--quiet", o.quiet, "no progress line on standard error during long work");
  app.add_option("--images", o.images.directory,
                 "write the knife-edge, Ronchi and star-test pictures as PNG into DIR")
      ->type_name("DIR")
      ->take_last();
  app.add_option("--knife", o.images.knives,
                 "a knife-edge picture at axial position L, edge K mm off the axis\n"
                 "(repeatable; default: each zone's reading)")
      ->type_name("L[,K]");
  app.add_option("--ronchi", o.images.ronchi,
                 "Ronchi grating of LPI lines per inch, OFFSET mm from the centre\n"
                 "of curvature (negative inside)")
      ->type_name("LPI[,OFFSET]")
      ->take_last();
  app.add_flag("--clear-centre", o.images.clearCentre,
               "a gap of the grating on the axis, not a bar");
  app.add_flag("--pinhole", o.images.pinhole,
               "the source is a pinhole of the slit's width (slit_width), not a slit");
  app.add_flag("--wave-optics", o.images.waveOptics,
               "knife-edge pictures by diffraction of a point source");
  app.add_option("--defocus", o.images.defocus,
                 "waves of defocus of the star test's images (default 4)")
      ->type_name("W20")
      ->take_last();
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
  for (const auto& [option, text] : {std::pair{"--trials", &trials}, {"--threads", &threads}}) {
    if (app.count(option) > 0 && !LooksLikeACount(*text)) {
      return UsageError(std::string("Could not convert: ") + option + " = " + *text);
    }
  }
  if (app.count("--trials") > 0) {
    const std::optional<int> n = DecimalCount(trials);
    if (!n || *n > kMaxTrials) {
      return UsageError("--trials " + trials + ": not in 0 .. " + std::to_string(kMaxTrials));
    }
    o.confidence.trials = *n;
  }
  if (app.count("--threads") > 0) {
    const std::optional<int> n = DecimalCount(threads);
    if (!n || *n < 1 || *n > WorkerPool::kMaxThreads) {
      return UsageError("--threads " + threads + ": not in 1 .. " +
                        std::to_string(WorkerPool::kMaxThreads));
    }
    o.threads = *n;
  }
  if (app.count("--seed") > 0) {
    const std::optional<std::uint64_t> value = WholeNumber(seed);
    if (!value) return UsageError("--seed '" + seed + "': not a whole number from 0 to 2^64 - 1");
    o.confidence.seed = *value;
  }
  if (app.count("--repeatability") > 0) {
    std::string why;
    const std::optional<ExtReal> sigma = PositiveLength(repeatability, why);
    if (!sigma) return UsageError("--repeatability '" + repeatability + "': " + why);
    o.confidence.repeatability = sigma;
  }
  if (app.count("--roc-uncertainty") > 0) {
    std::string why;
    const std::optional<ExtReal> sigma = PositiveLength(rocUncertainty, why);
    if (!sigma) return UsageError("--roc-uncertainty '" + rocUncertainty + "': " + why);
    o.confidence.rocUncertainty = sigma;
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
  const std::string unused = RunOnlyOption(app, "--classic");
  if (!unused.empty()) {
    return UsageError("--classic prints the sheet and runs nothing; " + unused + " asks for a run");
  }
  const std::string unusedByMask = RunOnlyOption(app, "--mask");
  if (!unusedByMask.empty()) {
    return UsageError("--mask designs the mask and runs nothing; " + unusedByMask +
                      " asks for a run");
  }
  const std::string exportFault = ExportNameFault(app, o.exports);
  if (!exportFault.empty()) return UsageError(exportFault);
  if (app.count("--output-dir") > 0) {
    std::string fault = DirectoryFault(o.outputDir);
    if (!fault.empty()) return UsageError("--output-dir '" + o.outputDir + "': " + fault);
  }
  if (const std::string fault = ImageOptionsFault(o.images); !fault.empty()) {
    return UsageError(fault);
  }
  if (app.count("--images") > 0) {
    // Found before the run, as the output directory is: the pictures are
    // written last, and a run is not spent to learn the name was wrong.
    std::string fault = DirectoryFault(o.images.directory);
    if (!fault.empty()) return UsageError("--images '" + o.images.directory + "': " + fault);
  }
  if (app.count("--target-conic") > 0) {
    ExtReal k0 = 0.0L;
    const char* why = nullptr;
    if (!ReadConicConstant(targetConic, k0, &why)) {
      return UsageError("--target-conic '" + targetConic + "': " + why);
    }
    o.targetConic = k0;
  }
  return result;
}

std::string OutputPath(const RunOptions& options, std::string_view name) {
  if (options.outputDir.empty()) return std::string(name);
  return PathName(FileSystemPath(options.outputDir) / FileSystemPath(std::string(name)));
}

// Writing the exports. Each file's text is built whole and then written, so a
// failure inside a writer leaves no half file behind.
#include "driver/run_exports.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "exports/csv_export.h"
#include "exports/json_export.h"
#include "exports/wft_export.h"
#include "report/report_html.h"
#include "runtime/line_writer.h"
#include "runtime/runtime_error.h"
#include "runtime/safe_output_file.h"

namespace {

// The descriptor of the original standard output once the console has moved
// to standard error; -1 before.
int exportOutput = -1;

// A set SOURCE_DATE_EPOCH counts only if its whole text is a non-negative number: "86400" gives
// one day after the epoch, while "86400x", "-5", an empty value or one too large for long long
// falls through to the clock without a message.
std::time_t RunTime() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(epoch, &end, 10);
    // An out-of-range number is clamped by strtoll rather than refused, so errno, cleared just
    // before the call, is what tells it apart from a real value.
    if (end != epoch && *end == '\0' && errno == 0 && seconds >= 0) return std::time_t(seconds);
  }
  return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  LineWriter file = path == "-"
                        ? LineWriter(SafeOutputFile::IntoDescriptor(
                              exportOutput >= 0 ? exportOutput : STDOUT_FILENO, "standard output"))
                        : CreateTextFile(path);
  file.Write(bytes);
  file.Close();
}

}  // namespace

RunInfo MakeRunInfo(const std::string& fileName) {
  const std::time_t now = RunTime();
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return {fileName, text, ZONAL_VERSION, {}};
}

// The duplicate has to be taken first, because dup2 closes the old descriptor 1 and the export
// would have nowhere to go. Call it once: a second call would duplicate what is by then standard
// error.
void KeepStandardOutputForExport() {
  exportOutput = ::dup(STDOUT_FILENO);
  if (exportOutput < 0) RuntimeErrorFromErrno(errno, "duplicating standard output");
  if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    RuntimeErrorFromErrno(errno, "sending the console to standard error");
  }
}

// One text at a time is built and written, so a writer that throws for a later export does so
// after the earlier ones have gone through WriteWholeFile.
void WriteExports(const ExportPaths& paths, const RunResults& results) {
  if (!paths.report.empty()) WriteWholeFile(paths.report, ReportHtml(results));
  if (!paths.json.empty()) WriteWholeFile(paths.json, JsonExport(results));
  if (!paths.csv.empty()) WriteWholeFile(paths.csv, CsvExport(results));
  if (!paths.wft.empty()) WriteWholeFile(paths.wft, WftExport(results));
}

void WriteDocument(const std::string& path, const std::string& bytes) {
  WriteWholeFile(path, bytes);
}

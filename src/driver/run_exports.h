// The exports a run is asked for, beside MIRROR.GGP: the HTML report, JSON,
// CSV and the wavefront grid, each written from the results of the run.
#pragma once

#include <string>

#include "results/run_results.h"

// The files asked for; an empty path is not written. A path of "-" is
// standard output (one export of a run at most).
struct ExportPaths {
  std::string report;
  std::string json;
  std::string csv;
  std::string wft;
  bool Any() const { return Count() > 0; }
  int Count() const {
    return int(!report.empty()) + int(!json.empty()) + int(!csv.empty()) + int(!wft.empty());
  }
  bool ToStandardOutput() const { return report == "-" || json == "-" || csv == "-" || wft == "-"; }
};

// What the exports say about the run: the file name as given, the time now
// (or SOURCE_DATE_EPOCH when set to a number of seconds, so that a build can
// make reports that are identical byte for byte), in UTC, and the version.
RunInfo MakeRunInfo(const std::string& fileName);

// From here on, everything the console writes goes to standard error, so that
// standard output holds the one export written there alone. Call before the
// first line is printed.
void KeepStandardOutputForExport();

// Writes each requested file: the report, the JSON document, the CSV table
// and the wavefront grid, the one named "-" to the standard output kept by
// KeepStandardOutputForExport. Each is an output of the run's set
// (OutputSet): none replaces its name before all are complete. A file that
// cannot be written ends the run with a runtime error naming it.
void WriteExports(const ExportPaths& paths, const RunResults& results);

// One document of the run at `path` as a safe output file, or on the standard
// output kept for it (KeepStandardOutputForExport) when path is "-".
void WriteDocument(const std::string& path, const std::string& bytes);

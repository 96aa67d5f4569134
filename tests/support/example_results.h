// The results record of a measurement file, computed in this process the way a
// run computes it, for the tests of the exports.
#pragma once

#include <string>

#include "results/run_results.h"

// Reads the measurement file at `path` (the console shows what the reader
// echoes), reduces it, evaluates the surface and the far field into sinks that
// keep only the rows, and gathers the results with a fixed RunInfo ("test
// run", "2000-01-01 00:00:00 UTC", "test"). Needs the Bessel tables built. A
// file the reader refuses throws its FatalMessage.
RunResults ResultsOfMeasurementFile(const std::string& path);

// The same with the mirror judged against the target conic of constant
// targetConic as a run with that target judges it (results.target filled).
RunResults ResultsOfMeasurementFile(const std::string& path, ExtReal targetConic);

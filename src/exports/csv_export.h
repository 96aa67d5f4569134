// The surface profile on the 1 mm grid as comma-separated values, for
// spreadsheets.
#pragma once

#include <string>

#include "results/run_results.h"

// A header row naming the columns with their units, "radius_mm,height_mm,
// deviation_nm", and ",band_low_nm,band_high_nm" when a confidence band
// exists; then one row per grid sample, the axis included, in increasing
// radius: radius with 3 decimals, height with 9 (a thousandth of a nm),
// deviation and band with 4 (nm). Rows end with CR LF, as RFC 4180 has them.
std::string CsvExport(const RunResults& results);

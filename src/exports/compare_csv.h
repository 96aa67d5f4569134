// The table of a comparison of sessions: for every step, Δ(r) less its
// c + b·r² on the grid, its band when there are intervals, and the removal.
#pragma once

#include <string>

#include "results/session_comparison.h"

// Columns step, radius_mm, change_nm, band_p10_nm, band_p90_nm, band_p2_5_nm,
// band_p97_5_nm (empty without intervals), removal_nm; CR LF line ends.
std::string CompareCsv(const SessionComparison& comparison);

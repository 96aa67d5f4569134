// The confidence block printed after the final summary: what the scatter of
// the readings allows each figure of merit to be, on one screen.
#pragma once

#include <string>
#include <vector>

#include "model/confidence_summary.h"

// The lines of the block, without line ends: an empty line; a heading with
// the trial count, seed and failed trials (two lines for a long seed); the
// scatter of one reading (and of the lateral readings of the caustic test);
// a table of the focal length,
// vertex radius, conic constant, P-V and RMS (surface nm and wavefront waves
// of 550 nm), Strehl ratio and the MTF's contrast loss at s = 0.2 and 0.5
// (% of the perfect mirror's; left out where the block would pass 24
// lines) with the measured value, the median of the
// trials and the 80 % and 95 % intervals, every figure with its unit; the
// probability of a Strehl ratio of at least 0.8; the noise floor and whether
// the measured error stands out of it; a warning when more than 1 % of the
// trials failed. With every trial failed, the heading and one line that says
// so. At most 24 lines of at most 79 characters for any seed, trial count
// and scatter, and figures that fit their columns (below 100000 in the unit
// shown, a conic constant within +-999).
//
// With `quotedRows` and the summary's figures to quote, four rows of them
// after the Strehl ratio (P-V and RMS of surface in nm, Strehl ratio, conic
// constant), and a line that names them; where the block would then pass 24
// lines, the wavefront rows and the blank line before the probability go
// first.
std::vector<std::string> ConfidenceBlockLines(const ConfidenceSummary& summary,
                                              bool quotedRows = false);

// The line printed instead when the readings allow no confidence statement.
std::string NoConfidenceLine(const std::string& reason);

// Why trials whose intervals mean nothing (IntervalsMeanNothing) give no
// statement: "every trial failed to reduce", "1500 of 2000 trials failed to
// reduce".
std::string NoStatementReason(const ConfidenceSummary& summary);

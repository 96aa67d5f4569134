// What a run does with the reading sets of a sheet beyond the combined
// reduction: each set reduced alone, and the tables the confidence statement
// estimates the scatter from.
#pragma once

#include <vector>

#include "confidence/reading_table.h"
#include "model/reading_sets.h"
#include "model/reduction_state.h"
#include "text/set_summary.h"

// For two or more sets, reduces and evaluates each set alone
// (TryReduceAndEvaluate of the input group of `measurement` with the set's
// readings, the far field left out) and prints the lines of SetSummaryLines;
// a set that does not reduce alone gets a line that says so.
// Prints nothing for fewer than two sets. Returns the figures printed, for
// the exports (empty for fewer than two sets).
std::vector<SetFigures> PrintReadingSets(const ReductionState& measurement,
                                         const ReadingSets& sets);

// The sets' axial (capX) or lateral (capY) readings as the table of the
// scatter estimate: axial readings relative when the sheet's readings were,
// lateral readings (distances from the axis) always absolute.
ReadingTable AxialTable(const ReadingSets& sets);
ReadingTable LateralTable(const ReadingSets& sets);

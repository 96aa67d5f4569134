// The `figures` object of the JSON document: the figures to quote, against
// the reference with the method's error taken out, over the measured region,
// with the classic method's beside them.
#pragma once

#include <nlohmann/json.hpp>

#include "results/run_results.h"

// A figure's spread as {median, p10, p90, p2_5, p97_5}.
nlohmann::ordered_json IntervalJson(const FigureSpread& spread);

// The object for a run with figures to quote (results.quoted).
nlohmann::ordered_json FiguresJson(const RunResults& results, const QuotedFigures& quoted);

// The verdicts of the figures to quote, as `results.verdicts` and
// `figures.verdicts` give them: one verdict per figure in the document.
nlohmann::ordered_json QuotedVerdictsJson(const QuotedFigures& quoted);

// A sheet's own terms under `input`: units, roc (in the sheet's units, null
// when not given), roc_uncertainty (null when not given), edges (in the
// sheet's units, null for radii), zone_radius (the rule, null for radii) and
// readings_as_written, each set's axial readings in the sheet's own unit,
// zero and direction.
void AddSheetTerms(const ReadingSets& sheet, nlohmann::ordered_json& input);

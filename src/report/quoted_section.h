// The report's section of the figures to quote: the reference and the
// method's error taken out, the measured region, P-V, RMS and Strehl there
// with the page's one verdict each, the whole pupil's, the mirror's conic
// constant with its Strehl-0.8 tolerance, the classic method's figures and
// what to polish.
#pragma once

#include <string>

#include "results/run_results.h"

// The heading and the table (id "quoted") with its note, and the figures'
// 80 % and 95 % intervals where the confidence statement has them; "" for a
// run without figures to quote.
std::string QuotedFiguresSection(const RunResults& results);

// The results with the profile's deviation against the paraboloid of the
// figures to quote, and the confidence band the trials' own against it
// (where they gave none, the classic band moved with the deviation), and
// againstReference set; the results themselves for a run with a target
// (whose view is against the target already) or without figures to quote.
RunResults WithQuotedDeviation(const RunResults& results);

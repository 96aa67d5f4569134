// The report a mirror maker shares: one self-contained HTML page with the
// figures and their verdicts, four inline SVG charts and the zone table.
#pragma once

#include <string>

#include "results/run_results.h"

// The whole page as text: well-formed XML (XHTML served as HTML), UTF-8, no
// external resource and no script; print CSS lays it on one or two A4 or
// Letter pages. Header: title, file, date and time, version, test and source,
// diameter and hole, zones and sets. Figures (table id "figures"): focal
// length and f-ratio, radius of curvature, conic constant with the correction
// in percent and its verdict, P-V and RMS wavefront in nm and as 1/x wave
// against λ/4 and λ/13.4, the Strehl ratio against 0.8; with a confidence
// statement, its 80 % and 95 % intervals beside each. Charts: figures of
// class "chart" (deviation, readings with the aberration beside them, far
// field, encircled energy). Zone table (id "zones"); the per-set table (id
// "sets") when there are several sets. With a target conic, a table (id
// "target") of the figures against it after the figures, and the charts and
// the zone table against the target (with each zone's height and correction).
std::string ReportHtml(const RunResults& results);

// The report of a comparison of sessions: the sessions with their work, and
// the charts of each step's change with its band, the glass removed and still
// to remove, and the conic constant from session to session.
#pragma once

#include <string>

#include "report/svg_chart.h"
#include "results/session_comparison.h"

// Each session's profile less the target conic (its own vertex radius) and
// their c + b·r², nm, with the target as the zero line.
Chart ProfilesChart(const SessionComparison& comparison);
// Δ(r) of every step, its 80 % band when there are intervals.
Chart ChangeChart(const SessionComparison& comparison);
// The removal of every step and the glass still to remove, nm.
Chart RemovalChart(const SessionComparison& comparison);
// The glass still to remove from the latest session to the target, nm.
Chart StillToRemoveChart(const SessionComparison& comparison);
// K of each session against its number, with the 80 % interval of each step's
// change about the earlier K.
Chart ConicTimelineChart(const SessionComparison& comparison);

// The whole page, one self-contained HTML file.
std::string CompareReportHtml(const SessionComparison& comparison, const std::string& version);

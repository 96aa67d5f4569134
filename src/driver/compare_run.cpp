#include "driver/compare_run.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "driver/run_exports.h"
#include "driver/session_header.h"
#include "driver/sheet_input.h"
#include "exports/compare_json.h"
#include "input/measurement_reader.h"
#include "input/measurement_sheet.h"
#include "input/sheet_reader.h"
#include "model/capacities.h"
#include "model/optical_units.h"
#include "model/reduction_state.h"
#include "optics/evaluate_mirror.h"
#include "optics/session_change.h"
#include "runtime/console.h"
#include "runtime/diagnostics.h"
#include "runtime/fatal_message.h"
#include "runtime/text_file_reader.h"

namespace {

// One session as read and reduced.
struct ReducedSession {
  ComparedSession compared;
  std::unique_ptr<ReductionState> state;
};

// The one place the comparison takes its figures of a session from: the
// evaluation against the best-fit parabola and the conic fit of the run.
SessionFigures SessionFiguresOf(const ReductionState& state) {
  SessionFigures f;
  f.conicConstant = state.conicB;
  f.pvNm = state.peakToValley * kNanometresPerMm;
  f.rmsNm = state.rmsDeviation * kNanometresPerMm;
  f.strehl = state.strehlRatio;
  f.curvatureRadius = state.curvatureRadius;
  return f;
}

// Reads a sheet or a classic file into state, its remarks on standard error;
// returns the session's log (empty for a classic file).
SessionLog ReadSession(const std::string& path, ReductionState& state) {
  Diagnostics diagnostics(path);
  if (IsSheetFileName(path)) {
    MeasurementSheet sheet;
    CombineSheetInput(path, state, nullptr, &diagnostics, &sheet);
    return sheet.session;
  }
  std::unique_ptr<TextFileReader> file = TextFileReader::Open(path, kMaxMeasurementFileBytes);
  if (!file) {
    const int why = errno;
    diagnostics.Error(0, why == EISDIR ? "is a directory, not a measurement file"
                                       : "cannot be opened: " + std::string(std::strerror(why)));
    throw FatalMessage(path + " not found.");
  }
  ReadMeasurementFile(*file, state, diagnostics);
  return SessionLog();
}

ReducedSession ReduceSession(const std::string& path) {
  ReducedSession s;
  s.state = std::make_unique<ReductionState>();
  ReductionState& state = *s.state;
  s.compared.file = path;
  s.compared.log = ReadSession(path, state);
  const ComputationOutcome outcome = TryReduceAndEvaluate(state);
  if (!outcome.ok()) {
    Diagnostics(path).Error(0, "cannot be reduced: " + outcome.message);
    throw FatalMessage("Input error:  readings that cannot be reduced.");
  }
  s.compared.figures = SessionFiguresOf(state);
  s.compared.diameter = 2.0L * state.outerRadius;
  s.compared.hole = 2.0L * state.innerRadius;
  return s;
}

std::string Fixed(ExtReal v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, v);
  return text;
}

void CheckSameMirror(const ComparedSession& a, const ComparedSession& b) {
  const ExtReal diameterTolerance = std::max(kSameDiameterMm, kSameDiameterFraction * a.diameter);
  if (std::fabs(a.diameter - b.diameter) > diameterTolerance ||
      std::fabs(a.hole - b.hole) > kSameHoleMm) {
    ErrorWriteLine("zonal: " + a.file + " (" + Fixed(a.diameter, 1) + " mm, hole " +
                   Fixed(a.hole, 1) + " mm) and " + b.file + " (" + Fixed(b.diameter, 1) +
                   " mm, hole " + Fixed(b.hole, 1) + " mm) are not the same mirror");
    throw FatalMessage("Input error:  sessions of two mirrors.");
  }
}

// Every session dated: in date order (ISO 8601 dates sort as text), the
// order named among equal dates; else in the order named.
void OrderSessions(std::vector<ReducedSession>& sessions) {
  const bool dated = std::all_of(sessions.begin(), sessions.end(), [](const ReducedSession& s) {
    return !s.compared.log.date.empty();
  });
  if (!dated) {
    ErrorWriteLine("zonal: not every session has a date; compared in the order named");
    return;
  }
  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const ReducedSession& a, const ReducedSession& b) {
                     return a.compared.log.date < b.compared.log.date;
                   });
}

// The mean change over each zone of the later session: from halfway to the
// zone before (or the inner edge) to halfway to the zone after (or the edge).
std::vector<ZoneChange> ZoneChanges(const ProfileChange& change, const ReductionState& later) {
  std::vector<ZoneChange> zones;
  const int n = later.zoneCount;
  for (int i = 1; i <= n; ++i) {
    const ExtReal r = later.zoneRadius[i];
    const ExtReal from = i == 1 ? later.innerRadius : 0.5L * (later.zoneRadius[i - 1] + r);
    const ExtReal to = i == n ? later.outerRadius : 0.5L * (r + later.zoneRadius[i + 1]);
    zones.push_back({i, r, MeanChangeOver(change, from, to) * kNanometresPerMm});
  }
  return zones;
}

SessionStep Step(const std::vector<ReducedSession>& sessions, int from, int to) {
  SessionStep step;
  step.from = from;
  step.to = to;
  const ReductionState& a = *sessions[std::size_t(from)].state;
  const ReductionState& b = *sessions[std::size_t(to)].state;
  const CommonProfiles common = OnCommonGrid(ProfileOf(a), ProfileOf(b));
  step.change = ChangeBetween(common);
  step.zones = ZoneChanges(step.change, b);
  step.removal = GlassRemovedBetween(common);
  return step;
}

std::string Nm(ExtReal mm) { return Fixed(mm * kNanometresPerMm, 0) + " nm"; }

std::string GlassText(const GlassRemoval& glass) {
  return Fixed(glass.volume, 3) + " mm3, deepest " + Nm(glass.depth) + " at " +
         Fixed(glass.depthRadius, 0) + " mm";
}

std::string SessionLine(int number, const ComparedSession& s) {
  const SessionFigures& f = s.figures;
  std::string line = "Session " + std::to_string(number) + ": " + s.file;
  if (!s.log.date.empty()) line += " (" + s.log.date + ")";
  line += ": K " + Fixed(f.conicConstant, 2) + ", P-V " + Fixed(f.pvNm, 0) + " nm, RMS " +
          Fixed(f.rmsNm, 0) + " nm, Strehl " + Fixed(f.strehl, 2);
  return line;
}

std::string ZoneLine(const ZoneChange& z) {
  const ExtReal size = std::fabs(z.changeNm);
  std::string way = z.changeNm < 0.0L ? "lower" : "higher";
  if (Fixed(size, 0) == "0") way = "unchanged";
  return "  zone " + std::to_string(z.zone) + " (" + Fixed(z.radius, 1) +
         " mm): " + (way == "unchanged" ? way : Fixed(size, 0) + " nm " + way);
}

}  // namespace

SessionComparison CompareSessions(const std::vector<std::string>& files, ExtReal targetConic) {
  std::vector<ReducedSession> sessions;
  for (const std::string& file : files) sessions.push_back(ReduceSession(file));
  for (std::size_t i = 1; i < sessions.size(); ++i) {
    CheckSameMirror(sessions[0].compared, sessions[i].compared);
  }
  OrderSessions(sessions);
  SessionComparison comparison;
  comparison.targetConic = targetConic;
  for (const ReducedSession& s : sessions) comparison.sessions.push_back(s.compared);
  for (std::size_t i = 1; i < sessions.size(); ++i) {
    comparison.steps.push_back(Step(sessions, int(i - 1), int(i)));
  }
  const ReductionState& latest = *sessions.back().state;
  comparison.toRemove = GlassToTarget(ProfileOf(latest), latest.curvatureRadius, targetConic);
  return comparison;
}

std::vector<std::string> ComparisonLines(const SessionComparison& c) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < c.sessions.size(); ++i) {
    const ComparedSession& s = c.sessions[i];
    lines.push_back(SessionLine(int(i + 1), s));
    for (const std::string& line : SessionHeaderLines(s.log)) {
      if (line.rfind("Session: ", 0) != 0) lines.push_back("  " + line);
    }
  }
  for (const SessionStep& step : c.steps) {
    const ComparedSession& a = c.sessions[std::size_t(step.from)];
    const ComparedSession& b = c.sessions[std::size_t(step.to)];
    lines.push_back("");
    lines.push_back("Step " + std::to_string(step.from + 1) + " -> " + std::to_string(step.to + 1) +
                    " (" + a.file + " -> " + b.file + "): change P-V " + Nm(step.change.pv) +
                    ", RMS " + Nm(step.change.rms));
    for (const ZoneChange& z : step.zones) lines.push_back(ZoneLine(z));
    lines.push_back("  removal " + GlassText(step.removal) + "; K " +
                    Fixed(a.figures.conicConstant, 2) + " -> " + Fixed(b.figures.conicConstant, 2));
  }
  lines.push_back("");
  lines.push_back("Still to remove (" + c.sessions.back().file + " against K " +
                  Fixed(c.targetConic, 2) + ", focus free): " + GlassText(c.toRemove));
  return lines;
}

int RunComparison(const RunOptions& options) {
  if (options.exports.JsonToStandardOutput()) KeepStandardOutputForJson();
  const SessionComparison comparison =
      CompareSessions(options.files, options.targetConic.value_or(-1.0L));
  for (const std::string& line : ComparisonLines(comparison)) ConsoleWriteLine(line);
  if (!options.exports.json.empty()) {
    const std::string path =
        options.exports.json == "-" ? "-" : OutputPath(options, options.exports.json);
    WriteDocument(path, CompareJson(comparison, MakeRunInfo("").version));
  }
  return 0;
}

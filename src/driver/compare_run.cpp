#include "driver/compare_run.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "confidence/monte_carlo.h"
#include "confidence/reading_scatter.h"
#include "confidence/session_trials.h"
#include "driver/confidence_statement.h"
#include "driver/quoted_report.h"
#include "driver/reading_sets_report.h"
#include "driver/run_exports.h"
#include "driver/session_header.h"
#include "driver/sheet_input.h"
#include "driver/target_report.h"
#include "exports/compare_csv.h"
#include "exports/compare_json.h"
#include "input/measurement_reader.h"
#include "input/measurement_sheet.h"
#include "input/sheet_reader.h"
#include "model/capacities.h"
#include "model/optical_units.h"
#include "model/reduction_state.h"
#include "optics/evaluate_mirror.h"
#include "optics/session_change.h"
#include "report/compare_report.h"
#include "results/quoted_figures_lines.h"
#include "runtime/console.h"
#include "runtime/diagnostics.h"
#include "runtime/fatal_message.h"
#include "runtime/output_set.h"
#include "runtime/text_file_reader.h"
#include "text/format_real.h"

namespace {

// One session as read and reduced.
struct ReducedSession {
  ComparedSession compared;
  std::unique_ptr<ReductionState> state;
  ReadingSets sets;  // none for a classic file
  std::optional<ReadingScatter> scatter;
  std::vector<SessionTrial> trials;
};

// The classic figures of a session: the evaluation against the best-fit
// parabola and the conic fit of the run.
SessionFigures ClassicFiguresOf(const ReductionState& state) {
  SessionFigures f;
  f.conicConstant = state.conicB;
  f.pvNm = state.peakToValley * kNanometresPerMm;
  f.rmsNm = state.rmsDeviation * kNanometresPerMm;
  f.strehl = state.strehlRatio;
  f.curvatureRadius = state.curvatureRadius;
  return f;
}

// The one place the comparison takes its figures of a session from: the
// figures a run of it quotes, else (their fits failed) the classic ones.
SessionFigures SessionFiguresOf(const ReductionState& state,
                                const std::optional<QuotedFigures>& quoted) {
  SessionFigures f = ClassicFiguresOf(state);
  if (!quoted) return f;
  f.conicConstant = quoted->conicConstant;
  f.pvNm = quoted->measured.pvNm;
  f.rmsNm = quoted->measured.rmsNm;
  f.strehl = quoted->measured.strehl;
  return f;
}

// Reads a sheet or a classic file into state, its remarks on standard error;
// returns the session's log (empty for a classic file).
SessionLog ReadSession(const std::string& path, ReductionState& state, ReadingSets& sets) {
  Diagnostics diagnostics(path);
  if (IsSheetFileName(path)) {
    MeasurementSheet sheet;
    sets = CombineSheetInput(path, state, nullptr, &diagnostics, &sheet);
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

// The scatter of the session's readings as a run of it would judge it: its
// sets, or one set with the sheet's or the command line's repeatability.
std::optional<ReadingScatter> ScatterOf(const ReducedSession& s,
                                        std::optional<ExtReal> repeatability) {
  const bool sheet = s.sets.sets.size() > 0;
  if (sheet && !repeatability && s.sets.repeatability > 0.0L) {
    repeatability = s.sets.repeatability;
  }
  const ReadingTable table = sheet ? AxialTable(s.sets) : SingleSet(s.state->capX);
  return EstimateScatter(table, repeatability);
}

ReducedSession ReduceSession(const std::string& path, std::optional<ExtReal> repeatability,
                             std::optional<ExtReal> targetConic, WorkerPool& pool) {
  ReducedSession s;
  s.state = std::make_unique<ReductionState>();
  ReductionState& state = *s.state;
  s.compared.file = path;
  s.compared.log = ReadSession(path, state, s.sets);
  s.scatter = ScatterOf(s, repeatability);
  const ComputationOutcome outcome = TryReduceAndEvaluate(state);
  if (!outcome.ok()) {
    Diagnostics(path).Error(0, "cannot be reduced: " + outcome.message);
    throw FatalMessage("Input error:  readings that cannot be reduced.");
  }
  // The figures to quote as a run of the session finds them: against its
  // target conic (the command line's, else the sheet's), else the paraboloid.
  const ExtReal conic = targetConic.value_or(s.sets.targetConic.value_or(kParaboloidConic));
  const std::optional<TargetReport> target = JudgeAgainstTarget(state, conic, pool);
  s.compared.quoted = QuoteAgainstReference(state, target, s.sets, pool);
  s.compared.classic = ClassicFiguresOf(state);
  s.compared.figures = SessionFiguresOf(state, s.compared.quoted);
  s.compared.diameter = 2.0L * state.outerRadius;
  s.compared.hole = 2.0L * state.innerRadius;
  return s;
}

std::string Fixed(ExtReal v, int decimals) { return PrintfFixed(v, decimals); }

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
std::vector<std::pair<ExtReal, ExtReal>> ZoneStretches(const ReductionState& later) {
  std::vector<std::pair<ExtReal, ExtReal>> stretches;
  const int n = later.zoneCount;
  for (int i = 1; i <= n; ++i) {
    const ExtReal r = later.zoneRadius[i];
    const ExtReal from = i == 1 ? later.innerRadius : 0.5L * (later.zoneRadius[i - 1] + r);
    const ExtReal to = i == n ? later.outerRadius : 0.5L * (r + later.zoneRadius[i + 1]);
    stretches.emplace_back(from, to);
  }
  return stretches;
}

ChangeSpread Spread(const ChangeInterval& i, ExtReal scale) {
  return {i.low95 * scale, i.low80 * scale, i.high80 * scale, i.high95 * scale};
}

// A spread of trials' classic figures, moved to lie about the quoted figure:
// the trials give how far a figure scatters, the quoted figure where it is.
ChangeSpread About(const ChangeInterval& i, ExtReal scale, ExtReal classic, ExtReal quoted) {
  return {quoted + (i.low95 * scale - classic), quoted + (i.low80 * scale - classic),
          quoted + (i.high80 * scale - classic), quoted + (i.high95 * scale - classic)};
}

void AttachIntervals(const ReducedSession& a, const ReducedSession& b,
                     const std::vector<std::pair<ExtReal, ExtReal>>& stretches, SessionStep& step) {
  if (a.trials.empty() || b.trials.empty()) return;
  const PairedChange paired = PairedChangeIntervals(a.trials, b.trials, stretches);
  step.pairs = paired.pairs;
  if (paired.pairs == 0) return;
  for (std::size_t z = 0; z < step.zones.size() && z < paired.zones.size(); ++z) {
    step.zones[z].hasSpread = true;
    step.zones[z].spreadNm = Spread(paired.zones[z], kNanometresPerMm);
    step.zones[z].changed = paired.zones[z].Excludes0();
  }
  // The trials are the classic method's: their changes lie about the classic
  // change, and are moved to lie about the change of the figures quoted.
  const SessionFigures& ca = a.compared.classic;
  const SessionFigures& cb = b.compared.classic;
  const SessionFigures& qa = a.compared.figures;
  const SessionFigures& qb = b.compared.figures;
  step.conic = About(paired.conic, 1.0L, cb.conicConstant - ca.conicConstant,
                     qb.conicConstant - qa.conicConstant);
  step.pvNm = About(paired.pv, kNanometresPerMm, cb.pvNm - ca.pvNm, qb.pvNm - qa.pvNm);
  step.rmsNm = About(paired.rms, kNanometresPerMm, cb.rmsNm - ca.rmsNm, qb.rmsNm - qa.rmsNm);
  step.strehl = About(paired.strehl, 1.0L, cb.strehl - ca.strehl, qb.strehl - qa.strehl);
  // The trials' grids are the sessions' own, so the band lies on the step's grid.
  if (paired.gridR == step.change.r) {
    for (const ChangeInterval& i : paired.band) step.bandNm.push_back(Spread(i, kNanometresPerMm));
  }
}

// The spread of the session's trials, about its quoted figures.
void AttachSessionSpread(ReducedSession& s) {
  const SessionSpread spread = SpreadOfTrials(s.trials);
  if (spread.trials == 0) return;
  ComparedSession& c = s.compared;
  c.hasSpread = true;
  c.conicSpread = About(spread.conic, 1.0L, c.classic.conicConstant, c.figures.conicConstant);
  c.rmsNmSpread = About(spread.rms, kNanometresPerMm, c.classic.rmsNm, c.figures.rmsNm);
  c.strehlSpread = About(spread.strehl, 1.0L, c.classic.strehl, c.figures.strehl);
}

// The session's profile, and against the target conic of its own vertex
// radius with the piston and focus no test fixes taken out.
void AttachProfile(ReducedSession& s, ExtReal targetConic) {
  ComparedSession& c = s.compared;
  c.profile = ProfileOf(*s.state);
  const ExtReal radius = c.quoted ? c.quoted->vertexRadius : s.state->curvatureRadius;
  CommonProfiles against;
  against.r = c.profile.r;
  against.zb = c.profile.z;
  for (ExtReal r : c.profile.r) against.za.push_back(ConicHeight(radius, targetConic, r));
  c.fromTarget = ChangeBetween(against);
}

SessionStep Step(const std::vector<ReducedSession>& sessions, int from, int to) {
  SessionStep step;
  step.from = from;
  step.to = to;
  const ReductionState& a = *sessions[std::size_t(from)].state;
  const ReductionState& b = *sessions[std::size_t(to)].state;
  // The profiles AttachProfile kept, on the grid both sessions share.
  const CommonProfiles common = OnCommonGrid(sessions[std::size_t(from)].compared.profile,
                                             sessions[std::size_t(to)].compared.profile);
  step.change = ChangeBetween(common);
  step.measuredFrom = std::max(a.zoneRadius[1], b.zoneRadius[1]);
  step.measuredTo = std::min(a.zoneRadius[a.zoneCount], b.zoneRadius[b.zoneCount]);
  const std::vector<std::pair<ExtReal, ExtReal>> stretches = ZoneStretches(b);
  for (std::size_t z = 0; z < stretches.size(); ++z) {
    ZoneChange zone;
    zone.zone = int(z + 1);
    zone.radius = b.zoneRadius[int(z + 1)];
    zone.changeNm =
        MeanChangeOver(step.change, stretches[z].first, stretches[z].second) * kNanometresPerMm;
    step.zones.push_back(zone);
  }
  step.removal = GlassRemovedBetween(common);
  AttachIntervals(sessions[std::size_t(from)], sessions[std::size_t(to)], stretches, step);
  // Beyond the zones of either session one profile is the fit's extrapolation,
  // which no reading there tells: no verdict.
  constexpr ExtReal kOnTheEdgeMm = 1e-6L;
  for (ZoneChange& zone : step.zones) {
    zone.extrapolated = zone.radius < step.measuredFrom - kOnTheEdgeMm ||
                        zone.radius > step.measuredTo + kOnTheEdgeMm;
    if (zone.extrapolated) zone.changed = false;
  }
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

std::string ZoneLine(const ZoneChange& z, int earlier) {
  const ExtReal size = std::fabs(z.changeNm);
  std::string way = z.changeNm < 0.0L ? "lower" : "higher";
  if (Fixed(size, 0) == "0") way = "unchanged";
  std::string line = "  zone " + std::to_string(z.zone) + " (" + Fixed(z.radius, 1) +
                     " mm): " + (way == "unchanged" ? way : Fixed(size, 0) + " nm " + way);
  if (z.hasSpread) {
    // In the words of the change: how much lower (or higher) at 10 and 90 %.
    const bool lower = way == "lower";
    const ExtReal from = lower ? -z.spreadNm.high80 : z.spreadNm.low80;
    const ExtReal to = lower ? -z.spreadNm.low80 : z.spreadNm.high80;
    line += " (80 %: " + Fixed(from, 0) + " .. " + Fixed(to, 0) + ")";
    if (!z.extrapolated) line += std::string(", ") + (z.changed ? "changed" : "within the scatter");
  }
  if (z.extrapolated) {
    line += ", not judged: outside the zones of session " + std::to_string(earlier) +
            ", whose profile is extrapolated there";
  }
  return line;
}

std::string Polish(const QuotedFigures& q) {
  const std::string text = PolishText(q);
  return text.rfind("nothing", 0) == 0 ? text : "standing highest: " + text;
}

std::string SpreadText(const ChangeSpread& s, int decimals) {
  return "(80 %: " + Fixed(s.low80, decimals) + " .. " + Fixed(s.high80, decimals) + ")";
}

}  // namespace

SessionComparison CompareSessions(const std::vector<std::string>& files,
                                  std::optional<ExtReal> targetConic,
                                  const ConfidenceRequest& request, WorkerPool& pool) {
  std::vector<ReducedSession> sessions;
  for (const std::string& file : files) {
    sessions.push_back(ReduceSession(file, request.repeatability, targetConic, pool));
  }
  for (std::size_t i = 1; i < sessions.size(); ++i) {
    CheckSameMirror(sessions[0].compared, sessions[i].compared);
  }
  OrderSessions(sessions);
  SessionComparison comparison;
  comparison.targetConic = targetConic.value_or(kParaboloidConic);
  comparison.trials = std::min(request.trials, kBandTrials);
  comparison.seed = request.seed;
  // Each session its own stream: the seed after the earlier session's.
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    ReducedSession& s = sessions[i];
    if (!s.scatter || comparison.trials <= 0) continue;
    s.trials = RunSessionTrials(MeasurementOf(*s.state), *s.scatter, request.seed + i,
                                comparison.trials, pool);
  }
  for (ReducedSession& s : sessions) AttachSessionSpread(s);
  for (ReducedSession& s : sessions) AttachProfile(s, comparison.targetConic);
  for (const ReducedSession& s : sessions) comparison.sessions.push_back(s.compared);
  for (std::size_t i = 1; i < sessions.size(); ++i) {
    comparison.steps.push_back(Step(sessions, int(i - 1), int(i)));
  }
  const ReductionState& latest = *sessions.back().state;
  comparison.toRemove = GlassToTarget(sessions.back().compared.profile, latest.curvatureRadius,
                                      comparison.targetConic);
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
    for (const ZoneChange& z : step.zones) lines.push_back(ZoneLine(z, step.from + 1));
    std::string k = "  removal " + GlassText(step.removal) + "; K " +
                    Fixed(a.figures.conicConstant, 2) + " -> " + Fixed(b.figures.conicConstant, 2);
    // The half width of the 80 % interval of the change of K.
    if (step.pairs > 0) k += " (+-" + Fixed(0.5L * (step.conic.high80 - step.conic.low80), 3) + ")";
    lines.push_back(k);
    if (step.pairs > 0) {
      // Each figure from one session to the next, and where its change lies.
      lines.push_back(
          "  P-V " + Fixed(a.figures.pvNm, 0) + " -> " + Fixed(b.figures.pvNm, 0) + " nm, change " +
          SpreadText(step.pvNm, 0) + "; RMS " + Fixed(a.figures.rmsNm, 0) + " -> " +
          Fixed(b.figures.rmsNm, 0) + " nm, change " + SpreadText(step.rmsNm, 0) + "; Strehl " +
          Fixed(a.figures.strehl, 3) + " -> " + Fixed(b.figures.strehl, 3) + ", change " +
          SpreadText(step.strehl, 3) + "; over " + std::to_string(step.pairs) + " paired trials");
    } else {
      lines.push_back(
          "  no intervals: a session without a scatter of its readings (one set, "
          "no repeatability)");
    }
  }
  lines.push_back("");
  lines.push_back("Still to remove (" + c.sessions.back().file + " against K " +
                  Fixed(c.targetConic, 2) + ", focus free): " + GlassText(c.toRemove));
  const ComparedSession& latest = c.sessions.back();
  if (latest.quoted) {
    const QuotedFigures& q = *latest.quoted;
    lines.push_back("");
    lines.push_back("Latest session (" + latest.file + "), against the " +
                    ReferenceText(q).substr(ReferenceText(q).rfind("the ", 0) == 0 ? 4 : 0) +
                    ", its method's error removed, over " + Fixed(q.region.inner, 1) + " to " +
                    Fixed(q.region.outer, 1) + " mm:");
    lines.push_back("  K " + Fixed(q.conicConstant, 2) + " (" + q.conicVerdict + "), P-V " +
                    Fixed(q.measured.pvNm, 0) + " nm, RMS " + Fixed(q.measured.rmsNm, 0) +
                    " nm, Strehl " + Fixed(q.measured.strehl, 2) + "; " + Polish(q));
  }
  return lines;
}

int RunComparison(const RunOptions& options) {
  // The exports are checked before any session is reduced, as a run's are:
  // none may name a session's file or another export.
  std::vector<NamedFile> outputs;
  const std::pair<const std::string*, const char*> named[] = {{&options.exports.report, "--report"},
                                                              {&options.exports.json, "--json"},
                                                              {&options.exports.csv, "--csv"}};
  for (const auto& [path, option] : named) {
    if (!path->empty() && *path != "-") outputs.push_back({OutputPath(options, *path), option});
  }
  std::vector<NamedFile> inputs;
  for (const std::string& file : options.files) inputs.push_back({file, "the session " + file});
  const std::string fault = OutputSetFault(outputs, inputs);
  if (!fault.empty()) {
    ErrorWriteLine("zonal: error: " + fault + "; nothing was written");
    return 1;
  }
  OutputSet outputSet(int(outputs.size()));
  if (options.exports.ToStandardOutput()) KeepStandardOutputForExport();
  WorkerPool pool(options.threads > 0 ? options.threads : WorkerPool::kUsableCpus);
  const SessionComparison comparison =
      CompareSessions(options.files, options.targetConic, options.confidence, pool);
  for (const std::string& line : ComparisonLines(comparison)) ConsoleWriteLine(line);
  // "-" is standard output for any one of the documents.
  auto destination = [&options](const std::string& path) {
    return path == "-" ? path : OutputPath(options, path);
  };
  if (!options.exports.json.empty()) {
    WriteDocument(destination(options.exports.json),
                  CompareJson(comparison, MakeRunInfo("").version));
  }
  if (!options.exports.report.empty()) {
    WriteDocument(destination(options.exports.report),
                  CompareReportHtml(comparison, MakeRunInfo("").version));
  }
  if (!options.exports.csv.empty()) {
    WriteDocument(destination(options.exports.csv), CompareCsv(comparison));
  }
  outputSet.Complete();
  return 0;
}

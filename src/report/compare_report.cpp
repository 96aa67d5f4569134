/*
 * Builds one self-contained HTML page from a SessionComparison: a table of sessions, a table of
 * steps between them, and a row of charts. The chart functions convert lengths from millimetres to
 * nanometres, collect series while tracking the smallest and largest value, and set the y axis
 * last, since its range depends on the data. CompareReportHtml calls them in page order and wraps
 * each chart with a caption through Figure. Sessions are indexed from 0 in the data and numbered
 * from 1 in the text. The page needs at least one session, because the timelines read the first
 * one.
 */
#include "report/compare_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/optical_units.h"
#include "text/format_real.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 330;
const char* const kColours[] = {"#1f5fa8", "#c2571a", "#2e8540", "#7b3fa0", "#a3241a"};

// Wraps round the palette, so an index past its end is valid: with five colours, index 6 gives the
// same colour as index 1.
std::string Colour(std::size_t i) { return kColours[i % (sizeof kColours / sizeof *kColours)]; }

std::string Fixed(ExtReal v, int decimals) { return PrintfFixed(v, decimals); }

// The stored indices count from 0 and the reader's numbers from 1, so from = 0, to = 1 reads "1 →
// 2".
std::string StepName(const SessionStep& s) {
  return std::to_string(s.from + 1) + " → " + std::to_string(s.to + 1);
}

// Gives the charts a common radius axis that reaches the largest outer radius of the steps. It
// takes the last entry of each r as its largest, so r must ascend. Starting at 1 mm keeps the axis
// from having zero length when no step has a profile.
ChartAxis Radius(const SessionComparison& c) {
  ExtReal hi = 1.0L;
  for (const SessionStep& s : c.steps) {
    if (!s.change.r.empty()) hi = std::max(hi, s.change.r.back());
  }
  return RoundAxis({"radius (mm)", 0.0, double(hi), false, 0.0});
}

// An axis needs lo below hi. Equal limits, as when each value drawn is 0, are moved apart by 1 on
// both sides, so 0 and 0 become -1 and 1 before rounding.
ChartAxis Around(const std::string& label, double lo, double hi) {
  if (!(lo < hi)) {
    lo -= 1.0;
    hi += 1.0;
  }
  return RoundAxis({label, lo, hi, false, 0.0});
}

// Below 640 px the header row is hidden and each cell prints its data-label instead, so a td
// written without Cell would lose its column name there. The min(480px, 100%) in the grid keeps a
// chart column from growing wider than a page narrower than 480 px.
const char* kStyle = R"(
body { font-family: Helvetica, Arial, sans-serif; color: #111; margin: 1.5em auto; max-width: 1320px; padding: 0 1em; }
h1 { font-size: 1.5em; margin: 0 0 0.2em 0; }
h2 { font-size: 1.1em; margin: 1.2em 0 0.4em 0; }
.run { color: #444; font-size: 0.9em; }
table { border-collapse: collapse; font-size: 0.9em; }
th, td { border-bottom: 1px solid #ccc; padding: 0.2em 0.6em; text-align: right; }
th { background: #f2f2f2; }
td.name, th.name { text-align: left; }
.charts { display: grid; grid-template-columns: repeat(auto-fit, minmax(min(480px, 100%), 1fr)); gap: 1em; }
figure.chart { margin: 0; break-inside: avoid; }
figure.chart svg { width: 100%; height: auto; display: block; }
figcaption { font-size: 0.8em; color: #444; }
@media (max-width: 640px) {
  table, thead, tbody, tr, th, td { display: block; }
  thead { display: none; }
  tr { border-top: 2px solid #ccc; padding: 0.3em 0; }
  td { border: none; text-align: left; padding: 0.1em 0.3em; overflow-wrap: anywhere; }
  td::before { content: attr(data-label) ": "; color: #555; }
})";

// A cell with its column's name, which a narrow page shows beside it when
// the table stacks its rows.
std::string Cell(const std::string& label, const std::string& text, bool name = false) {
  // Label and text go into the markup as they are, so a caller must escape free text first, as
  // SessionTable does with the file, date and work.
  return std::string("<td") + (name ? " class=\"name\"" : "") + " data-label=\"" + label + "\">" +
         text + "</td>";
}

std::string SessionTable(const SessionComparison& c) {
  std::string html =
      "<table id=\"sessions\"><thead><tr><th>#</th><th class=\"name\">"
      "Session</th><th class=\"name\">Date</th><th class=\"name\">Work</th><th>K</th><th>P-V, "
      "nm</th><th>RMS, nm</th><th>Strehl</th></tr></thead><tbody>";
  for (std::size_t i = 0; i < c.sessions.size(); ++i) {
    const ComparedSession& s = c.sessions[i];
    std::string work = XmlEscape(s.log.work);
    // The minutes are optional and are dereferenced only after this test; the suffix is added
    // after the escaping because it holds only digits and fixed words.
    if (s.log.minutes) work += " (" + Fixed(*s.log.minutes, 0) + " min)";
    html += "<tr>" + Cell("#", std::to_string(i + 1)) + Cell("Session", XmlEscape(s.file), true) +
            Cell("Date", XmlEscape(s.log.date), true) + Cell("Work", work, true) +
            Cell("K", Fixed(s.figures.conicConstant, 2)) +
            Cell("P-V, nm", Fixed(s.figures.pvNm, 0)) + Cell("RMS, nm", Fixed(s.figures.rmsNm, 0)) +
            Cell("Strehl", Fixed(s.figures.strehl, 2)) + "</tr>";
  }
  return html + "</tbody></table>";
}

// The figures of a step's change and removal are in millimetres and are scaled here, unlike the
// sessions' pvNm and rmsNm, which are printed as they stand. K is looked up through from and to,
// which must be valid indices into c.sessions.
std::string StepTable(const SessionComparison& c) {
  std::string html =
      "<table id=\"steps\"><thead><tr><th>Step</th><th>P-V, nm</th><th>RMS, "
      "nm</th><th>Removed, mm³</th><th>Deepest, nm</th><th>at, mm</th><th>K</th></tr></thead>"
      "<tbody>";
  for (const SessionStep& s : c.steps) {
    html += "<tr>" + Cell("Step", StepName(s)) +
            Cell("P-V, nm", Fixed(s.change.pv * kNanometresPerMm, 0)) +
            Cell("RMS, nm", Fixed(s.change.rms * kNanometresPerMm, 0)) +
            Cell("Removed, mm³", Fixed(s.removal.volume, 3)) +
            Cell("Deepest, nm", Fixed(s.removal.depth * kNanometresPerMm, 0)) +
            Cell("at, mm", Fixed(s.removal.depthRadius, 0)) +
            Cell("K", Fixed(c.sessions[std::size_t(s.from)].figures.conicConstant, 2) + " → " +
                          Fixed(c.sessions[std::size_t(s.to)].figures.conicConstant, 2)) +
            "</tr>";
  }
  return html + "</tbody></table>";
}

// Only the caption is escaped: the chart arrives as finished SVG markup, and escaping it would
// show its source instead of the drawing.
std::string Figure(const Chart& chart, const std::string& caption) {
  return "<figure class=\"chart\">" + RenderSvgChart(chart, kWidth, kHeight) + "<figcaption>" +
         XmlEscape(caption) + "</figcaption></figure>";
}

}  // namespace

Chart ChangeChart(const SessionComparison& c) {
  Chart chart;
  chart.id = "change";
  chart.title = "What changed: Δ(r) less its c + b·r²";
  chart.x = Radius(c);
  // Starting both limits at 0 keeps the line of no change within the y range, even when the whole
  // change has one sign.
  double lo = 0.0, hi = 0.0;
  for (std::size_t k = 0; k < c.steps.size(); ++k) {
    const SessionStep& s = c.steps[k];
    ChartSeries line{ChartSeries::Kind::line, "step " + StepName(s), Colour(k), {}, {}};
    ChartSeries band{ChartSeries::Kind::band, "", Colour(k), {}, {}};
    for (std::size_t i = 0; i < s.change.change.size(); ++i) {
      const double y = double(s.change.change[i] * kNanometresPerMm);
      line.points.push_back({double(s.change.r[i]), y});
      lo = std::min(lo, y);
      hi = std::max(hi, y);
      // The trial band is optional: it is taken only if it has one entry per radius, since
      // bandNm[i] is paired with r[i]. The lower edge goes into points and the upper edge into
      // upper, which must stay equally long.
      if (s.bandNm.size() == s.change.r.size()) {
        band.points.push_back({double(s.change.r[i]), double(s.bandNm[i].low80)});
        band.upper.push_back(double(s.bandNm[i].high80));
      }
    }
    // A step without a band adds no empty series and no legend entry. The band enters the list
    // ahead of its own line.
    if (!band.points.empty()) {
      band.label = "80 % band";
      chart.series.push_back(band);
    }
    chart.series.push_back(line);
    // Zone marks and shading come from the last step alone, as the chart holds one set of marks
    // and each step can have its own zones and measured range.
    if (k + 1 == c.steps.size()) {
      for (const ZoneChange& z : s.zones) chart.marks.push_back(double(z.radius));
      chart.marksLabel = "zones";
      // Beyond the zones of either session the change is extrapolated.
      if (!s.change.r.empty()) {
        chart.spans.push_back(
            {double(s.change.r.front()), double(s.measuredFrom), "extrapolated", "#eeeeee"});
        // The outer span carries no label, so that "extrapolated" is named once for the two shaded
        // ranges.
        chart.spans.push_back({double(s.measuredTo), double(s.change.r.back()), "", "#eeeeee"});
      }
    }
  }
  chart.y = Around("change (nm, + higher)", lo, hi);
  return chart;
}

Chart RemovalChart(const SessionComparison& c) {
  Chart chart;
  chart.id = "removal";
  chart.title = "Glass removed, and still to remove";
  chart.x = Radius(c);
  double hi = 0.0;
  // Appends one removal map as a series and raises hi, captured by reference, so that the y axis
  // set at the end covers the steps and the remaining glass together.
  auto add = [&](const GlassRemoval& g, const std::string& label, const std::string& colour,
                 ChartSeries::Kind kind) {
    ChartSeries s{kind, label, colour, {}, {}};
    for (std::size_t i = 0; i < g.removal.size(); ++i) {
      const double y = double(g.removal[i] * kNanometresPerMm);
      s.points.push_back({double(g.r[i]), y});
      hi = std::max(hi, y);
    }
    chart.series.push_back(s);
  };
  for (std::size_t k = 0; k < c.steps.size(); ++k) {
    const SessionStep& s = c.steps[k];
    add(s.removal, "step " + StepName(s) + ": " + Fixed(s.removal.volume, 2) + " mm³", Colour(k),
        ChartSeries::Kind::line);
  }
  add(c.toRemove, "still to remove: " + Fixed(c.toRemove.volume, 2) + " mm³", "#111111",
      ChartSeries::Kind::dashedLine);
  chart.y = Around("removal (nm)", 0.0, hi);
  return chart;
}

Chart StillToRemoveChart(const SessionComparison& c) {
  Chart chart;
  chart.id = "to-remove";
  chart.title = "Still to remove from the latest session";
  double hi = 0.0;
  ChartSeries s{ChartSeries::Kind::line,
                Fixed(c.toRemove.volume, 2) + " mm³, deepest " +
                    Fixed(c.toRemove.depth * kNanometresPerMm, 0) + " nm at " +
                    Fixed(c.toRemove.depthRadius, 0) + " mm",
                "#111111",
                {},
                {}};
  for (std::size_t i = 0; i < c.toRemove.removal.size(); ++i) {
    const double y = double(c.toRemove.removal[i] * kNanometresPerMm);
    s.points.push_back({double(c.toRemove.r[i]), y});
    hi = std::max(hi, y);
  }
  chart.series.push_back(s);
  // The axis follows the map's own last radius rather than the steps', and falls back to 1 mm when
  // the map is empty, which keeps its length above zero.
  const double edge = c.toRemove.r.empty() ? 1.0 : double(c.toRemove.r.back());
  chart.x = RoundAxis({"radius (mm)", 0.0, edge, false, 0.0});
  chart.y = Around("to remove (nm)", 0.0, hi);
  return chart;
}

Chart ProfilesChart(const SessionComparison& c) {
  Chart chart;
  chart.id = "profiles";
  chart.title = "The sessions against the target";
  chart.x = Radius(c);
  double lo = 0.0, hi = 0.0, edge = 1.0;
  for (std::size_t i = 0; i < c.sessions.size(); ++i) {
    const ComparedSession& s = c.sessions[i];
    std::string label = "session " + std::to_string(i + 1);
    if (!s.log.date.empty()) label += " (" + s.log.date + ")";
    ChartSeries line{ChartSeries::Kind::line, label, Colour(i), {}, {}};
    for (std::size_t k = 0; k < s.fromTarget.change.size(); ++k) {
      const double y = double(s.fromTarget.change[k] * kNanometresPerMm);
      line.points.push_back({double(s.fromTarget.r[k]), y});
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
    // The edge grows to the widest session, so that the target line and the axis span all profiles
    // even if the sessions end at different radii.
    if (!s.fromTarget.r.empty()) edge = std::max(edge, double(s.fromTarget.r.back()));
    chart.series.push_back(line);
  }
  // The profiles are differences from the target, so the target itself is the straight line at
  // height 0, whatever its conic constant; K appears only in the label.
  chart.series.push_back({ChartSeries::Kind::dashedLine,
                          "target K " + Fixed(c.targetConic, 2),
                          "#111111",
                          {{0.0, 0.0}, {edge, 0.0}},
                          {}});
  chart.x = RoundAxis({"radius (mm)", 0.0, edge, false, 0.0});
  chart.y = Around("surface against the target (nm)", lo, hi);
  return chart;
}

// Days since 0000-03-01 of a proleptic Gregorian date (the civil-from-days
// inverse), so that the difference of two dates is their distance in days.
long DaysOf(int y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last in its year. Thus 2024-02-29 gives day 739250 and 2024-03-01 gives 739251.
  y -= m <= 2 ? 1 : 0;
  // Integer division truncates towards zero; the shift by 399 makes it round down for negative
  // years, so y = -1 falls in era -1 with yoe = 399, and yoe stays within 0 to 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = long(y) - era * 400;
  // Months from March on repeat a pattern of 153 days in five months, which this division
  // reproduces: March starts at day 0, April at (153 + 2) / 5 = 31.
  const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // Adds a leap day every 4 years except every 100; the 400-year exception is held by the era
  // length of 146097 days.
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// An ISO 8601 date or date-time as days, its hours and minutes as a
// fraction; the date's own zone is not applied (sessions are days apart).
double DayNumber(const std::string& date) {
  int y = 0, m = 0, d = 0, hh = 0, mm = 0;
  // The %*c skips the separator, a T or a space, and is not counted, so a date alone returns 3 and
  // a date with time 5. "2024-05-01T18:30" adds 18.5 / 24, about 0.77 day; text that yields fewer
  // than three numbers gives 0.
  const int read = std::sscanf(date.c_str(), "%d-%d-%d%*c%d:%d", &y, &m, &d, &hh, &mm);
  if (read < 3) return 0.0;
  return double(DaysOf(y, m, d)) + (read == 5 ? (hh + mm / 60.0) / 24.0 : 0.0);
}

// Where each session stands on the timeline: days since the first when every
// session is dated, else its number.
std::vector<double> TimelineX(const SessionComparison& c, bool& dated) {
  // A single undated session switches the whole axis to session numbers, because days and numbers
  // cannot share one scale.
  dated = std::all_of(c.sessions.begin(), c.sessions.end(),
                      [](const ComparedSession& s) { return !s.log.date.empty(); });
  std::vector<double> x;
  for (std::size_t i = 0; i < c.sessions.size(); ++i) {
    x.push_back(dated ? DayNumber(c.sessions[i].log.date) - DayNumber(c.sessions[0].log.date)
                      : double(i + 1));
  }
  return x;
}

// One figure of every session against the timeline, with the 80 % spread of
// each session's own trials as a short bar; the K chart's legend carries
// each session's work.
Chart TimelineChart(const SessionComparison& c, const std::string& id, const std::string& title,
                    const std::string& label, double (*value)(const ComparedSession&),
                    ChangeSpread ComparedSession::*spread, bool withWork, double target,
                    bool hasTarget, double leastSpan) {
  Chart chart;
  chart.id = id;
  chart.title = title;
  bool dated = false;
  const std::vector<double> x = TimelineX(c, dated);
  // Reads the first and last position, so at least one session is required. The floor of 1 keeps a
  // margin when the positions coincide: a single dated session at 0 gets the axis -0.08 to 0.08.
  const double span = std::max(1.0, x.back() - x.front());
  const double lo = x.front() - 0.08 * span, hi = x.back() + 0.08 * span;
  chart.x = RoundAxis(
      {dated ? "days since the first session" : "session", lo, hi, false, dated ? 0.0 : 1.0});
  // Puts the exact limits back in place of those RoundAxis returned; for a dated axis its tick
  // step is kept.
  chart.x.lo = lo;
  chart.x.hi = hi;
  if (!dated) chart.x.step = 1.0;  // whole sessions
  if (!dated)
    chart.title += " session by session";
  else
    chart.title += " against date";
  // Half the width of a spread bar, as a share of the axis, so the bars look equally wide over
  // days or months. Three undated sessions give an axis of 2.32 and a half width of about 0.028.
  const double half = 0.012 * (hi - lo);
  double ylo = value(c.sessions[0]), yhi = ylo;
  ChartSeries line{ChartSeries::Kind::line, "", Colour(0), {}, {}};
  bool first = true;
  for (std::size_t i = 0; i < c.sessions.size(); ++i) {
    const ComparedSession& s = c.sessions[i];
    const double y = value(s);
    line.points.push_back({x[i], y});
    ylo = std::min(ylo, y);
    yhi = std::max(yhi, y);
    if (s.hasSpread) {
      // The caller chooses the spread by a pointer to member, and it must belong to the same
      // figure as value, as both share the y axis. Only the first bar is labelled, which leaves
      // one legend entry for them all.
      const ChangeSpread& w = s.*spread;
      chart.series.push_back({ChartSeries::Kind::band,
                              first ? "80 % of the session's trials" : "",
                              "#888888",
                              {{x[i] - half, double(w.low80)}, {x[i] + half, double(w.low80)}},
                              {double(w.high80), double(w.high80)}});
      first = false;
      ylo = std::min(ylo, double(w.low80));
      yhi = std::max(yhi, double(w.high80));
    }
  }
  chart.series.push_back(line);
  // The points go in after the bars and the joining line. Their colours start at index 1 because
  // the line uses index 0; their notes reach the legend only when withWork is set.
  for (std::size_t i = 0; i < c.sessions.size(); ++i) {
    const ComparedSession& s = c.sessions[i];
    std::string note = std::to_string(i + 1);
    if (!s.log.date.empty()) note += " · " + s.log.date;
    if (withWork && !s.log.work.empty()) note += ": " + s.log.work;
    if (withWork && s.log.minutes) note += " (" + Fixed(*s.log.minutes, 0) + " min)";
    chart.series.push_back(
        {ChartSeries::Kind::points, withWork ? note : "", Colour(i + 1), {{x[i], value(s)}}, {}});
  }
  if (hasTarget) {
    chart.series.push_back(
        {ChartSeries::Kind::dashedLine, "target", "#111111", {{lo, target}, {hi, target}}, {}});
    ylo = std::min(ylo, target);
    yhi = std::max(yhi, target);
  }
  // Differences far below what the figure means are not drawn as a slope.
  if (yhi - ylo < leastSpan) {
    // Widens the range about its middle: values from -1.01 to -1.00 with a least span of 0.05 give
    // -1.03 to -0.98 before rounding.
    const double mid = 0.5 * (ylo + yhi);
    ylo = mid - 0.5 * leastSpan;
    yhi = mid + 0.5 * leastSpan;
  }
  chart.y = Around(label, ylo, yhi);
  return chart;
}

// These are plain functions so that TimelineChart can take them as function pointers; each must
// return the unit its axis label names.
double ConicOf(const ComparedSession& s) { return double(s.figures.conicConstant); }
double RmsOf(const ComparedSession& s) { return double(s.figures.rmsNm); }
double StrehlOf(const ComparedSession& s) { return double(s.figures.strehl); }

Chart ConicTimelineChart(const SessionComparison& c) {
  Chart chart;
  chart.id = "timeline";
  chart.title = "Conic constant, session by session";
  chart.x = RoundAxis({"session", 0.5, double(c.sessions.size()) + 0.5, false, 1.0});
  // Half a session of margin on either side keeps the first and last points off the frame; the
  // limits are set again after RoundAxis, as in TimelineChart.
  chart.x.lo = 0.5;
  chart.x.hi = double(c.sessions.size()) + 0.5;
  ChartSeries k{ChartSeries::Kind::line, "K", Colour(0), {}, {}};
  // Starting at -1 keeps the conic constant of a paraboloid in view whatever the sessions' values
  // are.
  double lo = -1.0, hi = -1.0;
  for (std::size_t i = 0; i < c.sessions.size(); ++i) {
    const double v = double(c.sessions[i].figures.conicConstant);
    k.points.push_back({double(i + 1), v});
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // One short band per step, so that no band joins two steps.
  bool first = true;
  for (const SessionStep& s : c.steps) {
    // Without paired trials there is no interval to draw, so the step gets no bar.
    if (s.pairs == 0) continue;
    // The interval is one of change, so it is added to K of the session before and drawn at the
    // later session. With K = -0.90 before and a change of -0.15 to -0.05, the bar runs from -1.05
    // to -0.95.
    const double from = double(c.sessions[std::size_t(s.from)].figures.conicConstant);
    const double x = double(s.to + 1);
    ChartSeries bar{
        ChartSeries::Kind::band,
        first ? "80 % of each step's change" : "",
        Colour(1),
        {{x - 0.08, from + double(s.conic.low80)}, {x + 0.08, from + double(s.conic.low80)}},
        {from + double(s.conic.high80), from + double(s.conic.high80)}};
    chart.series.push_back(bar);
    first = false;
  }
  chart.series.push_back(k);
  ChartSeries target{
      ChartSeries::Kind::dashedLine,
      "target",
      "#111111",
      {{0.5, double(c.targetConic)}, {double(c.sessions.size()) + 0.5, double(c.targetConic)}},
      {}};
  lo = std::min(lo, double(c.targetConic));
  hi = std::max(hi, double(c.targetConic));
  chart.series.push_back(target);
  chart.y = Around("conic constant K", lo, hi);
  return chart;
}

// Styles and SVG charts are written into the page itself. The tags are closed as XML requires and
// the XHTML namespace is declared, so new markup here should keep both forms valid.
std::string CompareReportHtml(const SessionComparison& c, const std::string& version) {
  std::string html =
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n<meta name=\"viewport\" content=\"width=device-width\"/>\n"
      "<title>Sessions compared – zonal report</title>\n<style>" +
      std::string(kStyle) + "</style>\n</head>\n<body>\n";
  html += "<h1>Sessions compared</h1><p class=\"run\">" + std::to_string(c.sessions.size()) +
          " sessions · zonal " + XmlEscape(version) + "</p>";
  html += "<h2>Sessions</h2>" + SessionTable(c);
  html += "<h2>Steps</h2>" + StepTable(c);
  html += "<h2>Charts</h2><div class=\"charts\">";
  html += Figure(ProfilesChart(c),
                 "Each session's surface against the target conic of its own vertex radius, "
                 "less the piston and focus no test fixes.");
  html += Figure(ChangeChart(c),
                 "The change of the surface from each session to the next, less the piston and "
                 "focus no test observes; the band holds 80 % of the paired trials.");
  html += Figure(RemovalChart(c),
                 "The least glass each step took off (removal ≥ 0, focus free), and the map of "
                 "what is still to remove from the latest session to the target.");
  html += Figure(StillToRemoveChart(c),
                 "The least glass that takes the latest session to the target conic, its focus "
                 "free: where, and how deep.");
  html += Figure(
      TimelineChart(c, "timeline-k", "Conic constant", "conic constant K", ConicOf,
                    &ComparedSession::conicSpread, true, double(c.targetConic), true, 0.05),
      "K of each session against the date of its test (or its number), with what was done before "
      "it; the bars hold 80 % of the session's own confidence trials.");
  // RMS has no target line: hasTarget is false, so the 0.0 before it is not used. The last
  // argument is the least y span, here 2 nm, in the units of the figure drawn.
  html += Figure(TimelineChart(c, "timeline-rms", "RMS", "RMS surface error (nm)", RmsOf,
                               &ComparedSession::rmsNmSpread, false, 0.0, false, 2.0),
                 "The RMS surface error of each session, against the reference with the "
                 "method's error taken out; the bars hold 80 % of its trials.");
  html += Figure(TimelineChart(c, "timeline-strehl", "Strehl ratio", "Strehl ratio", StrehlOf,
                               &ComparedSession::strehlSpread, false, 0.8, true, 0.05),
                 "The Strehl ratio of each session (the dashed line: 0.8, the diffraction "
                 "limit); the bars hold 80 % of its trials.");
  html += Figure(ConicTimelineChart(c),
                 "The conic constant session by session; the bars: the 80 % interval of each "
                 "step's paired change, about the session before.");
  html += "</div>\n</body>\n</html>\n";
  return html;
}

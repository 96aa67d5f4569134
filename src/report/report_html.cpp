// Building the report page. Numbers are shown through FormatReal, the program's
// one text form of numbers; every text from the input is escaped.
#include "report/report_html.h"

#include "report/astigmatism_section.h"
#include "report/quoted_section.h"
#include "report/report_charts.h"
#include "report/report_images.h"
#include "report/stacked_tables.h"
#include "report/svg_chart.h"
#include "results/target_results.h"
#include "results/verdicts.h"
#include "text/format_real.h"

namespace {

// Builds the whole report page as one string. Small helpers turn numbers and texts into cells, the
// section functions each return an HTML fragment from the results, and ReportHtml appends those
// fragments in reading order between the head and the closing tags. No state is shared: the
// functions read a const RunResults, and a section that does not apply returns an empty string or
// is skipped by its caller. Figures, header and set table use the results as given, while charts
// and zone table use a derived view, so the two must not be swapped. StackTables runs last, over
// the finished page.
constexpr int kChartWidth = 640;
constexpr int kChartHeight = 330;
// The λf/ρ chart stands under the reading chart in one figure, so that figure is 330 + 220 = 550
// high at the common width of 640.
constexpr int kAberrationHeight = 220;

// This text goes unescaped into the style element of a page meant to be well-formed XML, so it
// must hold no "<" and no "&"; the child selector ">" is allowed. The print rules with "~" work
// only while the charts block is a later sibling of the target table or of the figureblocks div,
// which the order in ReportHtml provides. Selectors such as #figures, #target and .screen match
// ids and classes written by hand in the functions below, so rename both together.
constexpr const char* kStyle = R"(
body { font-family: Helvetica, Arial, sans-serif; color: #111; margin: 1.5em auto; max-width: 1320px; padding: 0 1em; }
h1 { font-size: 1.5em; margin: 0 0 0.2em 0; }
h2 { font-size: 1.1em; margin: 1.2em 0 0.4em 0; }
.run { color: #444; font-size: 0.9em; margin: 0 0 0.8em 0; }
table { border-collapse: collapse; font-size: 0.9em; }
th, td { border-bottom: 1px solid #ccc; padding: 0.2em 0.6em; text-align: right; }
th { background: #f2f2f2; }
td.name, th.name { text-align: left; }
td.verdict { text-align: left; font-weight: bold; }
td.good { color: #1d6b2f; }
td.bad { color: #a3241a; }
#target td { white-space: nowrap; }
#figures td { white-space: nowrap; }
#figures td.name { white-space: normal; }
#figures td:first-child { min-width: 14em; }
.charts { display: grid; grid-template-columns: repeat(auto-fit, minmax(min(480px, 100%), 1fr)); gap: 1em; }
figure.chart { margin: 0; break-inside: avoid; page-break-inside: avoid; }
figure.chart svg { width: 100%; height: auto; display: block; }
figcaption { font-size: 0.8em; color: #444; }
.note { font-size: 0.8em; color: #444; }
.mtf { display: grid; grid-template-columns: repeat(auto-fit, minmax(min(320px, 100%), 1fr)); gap: 1em; max-width: 1200px; }
.pictures { display: flex; flex-wrap: wrap; gap: 1em; margin-top: 1em; }
figure.picture { margin: 0; max-width: 100%; break-inside: avoid; page-break-inside: avoid; }
figure.picture img { max-width: 100%; height: auto; display: block; }
figure.picture figcaption { max-width: 40em; }
/* A narrow window: the figures side by side stack and the long texts wrap;
   below a tablet's width every table stacks, each row a block of its cells
   one under another with its column's heading beside each, so that nothing
   needs scrolling sideways. */
.figureblocks > div { min-width: 0; }
@media screen and (max-width: 1000px) {
  body { padding: 0 0.5em; }
  table { max-width: 100%; }
  td, th { overflow-wrap: anywhere; }
  #figures td, #target td, #quoted td { white-space: normal; }
  #figures td:first-child { min-width: 0; }
}
@media screen and (max-width: 760px) {
  table.stack, table.stack tbody, table.stack tr, table.stack td { display: block; width: auto; }
  table.stack thead { display: none; }
  table.stack tr { border-top: 2px solid #bbb; padding: 0.2em 0; }
  table.stack td { border: none; padding: 0.1em 0.4em; text-align: right; white-space: normal; }
  table.stack td:empty { display: none; }
  table.stack td.name, table.stack td.verdict { text-align: left; }
  table.stack td[data-label]::before { content: attr(data-label); float: left; margin-right: 1em;
    color: #555; font-weight: normal; text-align: left; }
  table.stack td[data-label=""]::before { content: none; }
  table.stack tr > td:first-child { font-weight: bold; text-align: left; }
  table.stack tr > td:first-child::before { content: none; }
}
@page { margin: 12mm; }
@media print {
  body { margin: 0; max-width: none; font-size: 9pt; padding: 0; }
  .charts { grid-template-columns: 1fr 1fr; gap: 4mm; }
  table { font-size: 8pt; }
  h2 { break-after: avoid; page-break-after: avoid; }
  .zones { break-before: page; page-break-before: always; }
  /* The target's table takes the room of a fifth of the charts on the first page. */
  #target ~ .charts { width: 80%; margin: 0 auto; }
  .screen { display: none; }
  .figureblocks { display: flex; gap: 4mm; align-items: flex-start; }
  .figureblocks > div { flex: 1 1 50%; min-width: 0; }
  .figureblocks table { font-size: 7pt; }
  .figureblocks .note { font-size: 6.5pt; margin: 1mm 0; }
  .figureblocks ~ .charts { width: 72%; margin: 0 auto; }
}
)";

// A figure that rounds to zero shows no sign: "-0.00" reads as a defect of its own.
std::string Fixed(ExtReal v, int decimals) {
  // The sign goes only when the text holds nothing but minus, zeros and point: -0.04 at one
  // decimal comes out as "-0.0" and is shown as "0.0", while "-0.1" keeps its sign. The test is on
  // the rounded text, not on the value, because rounding is what creates the bare zero.
  std::string text = FormatReal(v, 0, decimals);
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return XmlEscape(text);
}

// The text goes in as it stands, so the caller must have escaped it; output of Fixed already is.
// With a null class no class attribute is written. An empty text still gives a cell, which keeps
// the later columns in place.
std::string Cell(const std::string& text, const char* cls = nullptr) {
  if (cls) return std::string("<td class=\"") + cls + "\">" + text + "</td>";
  return "<td>" + text + "</td>";
}

std::string SourceText(const RunResults& r) {
  if (r.sourceMode == SourceMode::moving) return "moving source";
  return "fixed source at " + Fixed(r.sourceDistance, 1) + " mm";
}

std::string TestText(TestKind kind) { return NamesOf(kind).description; }

// An interval's bounds times `scale`, as "lo – hi" and the unit.
std::string IntervalText(const FigureSpread& i, bool eightyPercent, int decimals, ExtReal scale,
                         const std::string& unit) {
  // Both bounds take the same factor, so a positive scale keeps them in order. With a scale of 2,
  // surface bounds of 20 and 30 nm read as "40.0 – 60.0 nm" at one decimal.
  const ExtReal lo = (eightyPercent ? i.low80 : i.low95) * scale;
  const ExtReal hi = (eightyPercent ? i.high80 : i.high95) * scale;
  return Fixed(lo, decimals) + " – " + Fixed(hi, decimals) + unit;
}

// One row of the figures table: name, value, unit text, verdict, intervals.
struct FigureRow {
  // FiguresTable escapes name, detail and verdict when it writes the row, but puts value in as it
  // is; value must therefore be ready for HTML, as the output of Fixed is.
  std::string name;
  std::string value;
  std::string detail;
  std::string verdict;
  // Chooses between the good and the bad colour, and counts only when verdict is not empty.
  bool good = true;
  // Points into the confidence figures of the RunResults being shown and is not owned, so a row
  // must not outlive those results. Null stands for no interval and gives empty cells.
  const FigureSpread* interval = nullptr;
  int decimals = 1;
  ExtReal scale = 1.0L;  // from the interval's unit to the value's
  std::string unit;      // the value's unit, after the interval
};

std::string FiguresTable(const RunResults& r) {
  const Figures& f = r.figures;
  // Null when the run has no confidence statement. The same pointer decides the two interval
  // headings and the two interval cells of each row, so headings and cells stay in step.
  const ConfidenceFigures* c = r.confidence ? &*r.confidence : nullptr;
  // The figures hold surface errors, and reflection doubles them on the wavefront: a surface P-V
  // of 68.75 nm is 137.5 nm of wavefront, a quarter of 550 nm. The intervals are in surface nm
  // too, which is why the P-V and RMS rows carry a scale of 2.0; change the factor in both places
  // or the value and its interval no longer agree.
  const ExtReal pvWavefrontNm = f.pvNm * 2.0L;
  const ExtReal rmsWavefrontNm = f.rmsNm * 2.0L;
  std::vector<FigureRow> rows;
  rows.push_back({"Focal length", Fixed(f.focalLength, 1) + " mm", "f/" + Fixed(f.fRatio, 2), "",
                  true, c ? &c->focalLength : nullptr, 2, 1.0L, " mm"});
  rows.push_back({"Radius of curvature (best-fit parabola)", Fixed(f.curvatureRadius, 1) + " mm",
                  "", "", true, c ? &c->curvatureRadius : nullptr, 2, 1.0L, " mm"});
  // Whether a verdict is shown as good is read from its wording: it must begin with "within" here,
  // begin with "meets" for P-V and RMS, and equal "diffraction-limited" for the Strehl ratio.
  // Rewording a verdict where it is made changes the colour here.
  const std::string conicVerdict = ConicVerdict(f.conicConstant);
  rows.push_back({"Conic constant K (vertex radius " + Fixed(f.conicRadius, 1) + " mm)",
                  Fixed(f.conicConstant, 3),
                  Fixed(CorrectionPercent(f.conicConstant), 0) + " % of a paraboloid's correction",
                  conicVerdict, conicVerdict.rfind("within", 0) == 0,
                  c ? &c->conicConstant : nullptr, 3, 1.0L, ""});
  const std::string pvVerdict = PeakToValleyVerdict(f.pvWaves);
  rows.push_back({"P-V wavefront error", Fixed(pvWavefrontNm, 1) + " nm",
                  WaveFractionText(f.pvWaves) + " wave (goal λ/4)", pvVerdict,
                  pvVerdict.rfind("meets", 0) == 0, c ? &c->pvNm : nullptr, 1, 2.0L, " nm"});
  const std::string rmsVerdict = RmsVerdict(f.rmsWaves);
  rows.push_back({"RMS wavefront error", Fixed(rmsWavefrontNm, 1) + " nm",
                  WaveFractionText(f.rmsWaves) + " wave (goal λ/13.4)", rmsVerdict,
                  rmsVerdict.rfind("meets", 0) == 0, c ? &c->rmsNm : nullptr, 1, 2.0L, " nm"});
  const std::string strehlVerdict = StrehlVerdict(f.strehl);
  rows.push_back({"Strehl ratio", Fixed(f.strehl, 3), "goal ≥ 0.8", strehlVerdict,
                  strehlVerdict == "diffraction-limited", c ? &c->strehl : nullptr, 3, 1.0L, ""});

  if (r.quoted) {
    // The classic figures stand beside the figures to quote without verdicts
    // of their own, so that no two on the page disagree.
    for (FigureRow& row : rows) row.verdict.clear();
    // The conic row is found by its position, so it must remain the third row pushed above.
    rows[2].name = "Geometric conic fit K (vertex radius " + Fixed(f.conicRadius, 1) + " mm)";
  }
  // With quoted figures only the heading of the verdict column is emptied; the column itself
  // stays, since every row still writes its cell.
  std::string html =
      "<table id=\"figures\" class=\"figures\"><thead><tr><th class=\"name\">figure</th>"
      "<th>value</th><th class=\"name\"></th><th class=\"name\">" +
      std::string(r.quoted ? "" : "verdict") + "</th>";
  if (c) html += "<th>80 % interval</th><th>95 % interval</th>";
  html += "</tr></thead><tbody>";
  for (const FigureRow& row : rows) {
    // A row without a verdict gets the plain class, so that good has no effect on it and a cleared
    // verdict is not coloured.
    html += "<tr>" + Cell(XmlEscape(row.name), "name") + Cell(row.value) +
            Cell(XmlEscape(row.detail), "name") +
            Cell(XmlEscape(row.verdict), row.verdict.empty() ? "verdict"
                                         : row.good          ? "verdict good"
                                                             : "verdict bad");
    if (c) {
      html += row.interval
                  ? Cell(IntervalText(*row.interval, true, row.decimals, row.scale, row.unit)) +
                        Cell(IntervalText(*row.interval, false, row.decimals, row.scale, row.unit))
                  : Cell("") + Cell("");
    }
    html += "</tr>";
  }
  html += "</tbody></table>";
  // The table shows the wavefront, so the note gives the surface values undoubled. The Airy radius
  // is held in mm and shown in µm, hence the factor 1000: 0.004 mm reads as "4.00 µm".
  html +=
      "<p class=\"note\">Wavefront errors are twice the surface errors, in waves of 550 nm. "
      "P-V of the surface " +
      Fixed(f.pvNm, 1) + " nm, RMS " + Fixed(f.rmsNm, 1) +
      " nm. Airy radius ρ = 1.22 λ f/D = " + Fixed(f.airyRadiusMm * 1000.0L, 2) + " µm.</p>";
  return html;
}

// The mirror against its target conic: the target, the figures against it,
// the correction with its verdict and the zones to polish.
std::string TargetTable(const RunResults& r) {
  // An empty string for a run without a target lets ReportHtml append the result without a test of
  // its own.
  if (!r.target) return "";
  const TargetResults& t = *r.target;
  const Figures& f = t.figures;
  std::string html = "<h2>Against the target conic K₀ = " + Fixed(t.conicConstant, 4) +
                     "</h2><table id=\"target\"><tbody>";
  // Appends straight to html by reference, so rows appear in the order of the calls. As in the
  // figures table, value goes in unescaped and the other texts are escaped here.
  const auto row = [&html](const std::string& name, const std::string& value,
                           const std::string& detail, const std::string& verdict, bool good) {
    html += "<tr>" + Cell(XmlEscape(name), "name") + Cell(value) + Cell(XmlEscape(detail), "name") +
            Cell(XmlEscape(verdict), verdict.empty() ? "verdict"
                                     : good          ? "verdict good"
                                                     : "verdict bad") +
            "</tr>";
  };
  row("Vertex radius of the target (fitted)", Fixed(t.vertexRadius, 2) + " mm", "", "", true);
  // A sphere has no correction to take a percentage of, so a spherical target shows the departure
  // in nm instead.
  const std::string correction =
      t.spherical ? "departure from the sphere " + Fixed(t.departureNm, 1) + " nm"
                  : Fixed(t.correctionPercent, 1) + " % of the target's";
  row("Conic constant K of the mirror", Fixed(t.fittedConicConstant, 4), correction,
      t.verdict + " (±" + Fixed(t.conicTolerance, 4) + " keeps the Strehl ratio ≥ 0.8)",
      t.verdict == "on target");
  // With figures to quote (against this target, over the measured region)
  // their verdicts are the page's: these whole-pupil figures get none.
  const bool quoted = r.quoted.has_value();
  // With quoted figures the verdicts stay empty. The tests for "meets" further down then give
  // false, but the row is not marked bad, because an empty verdict takes the plain class.
  const std::string pvVerdict = quoted ? "" : PeakToValleyVerdict(f.pvWaves);
  const std::string rmsVerdict = quoted ? "" : RmsVerdict(f.rmsWaves);
  row(quoted ? "P-V / RMS wavefront error against the target, whole pupil"
             : "P-V / RMS wavefront error against the target",
      Fixed(f.pvNm * 2.0L, 1) + " / " + Fixed(f.rmsNm * 2.0L, 1) + " nm",
      WaveFractionText(f.pvWaves) + " / " + WaveFractionText(f.rmsWaves) + " wave",
      quoted ? "" : pvVerdict + ", " + rmsVerdict,
      pvVerdict.rfind("meets", 0) == 0 && rmsVerdict.rfind("meets", 0) == 0);
  const std::string strehlVerdict = quoted ? "" : StrehlVerdict(f.strehl);
  row(quoted ? "Strehl ratio against the target, whole pupil" : "Strehl ratio against the target",
      Fixed(f.strehl, 3), "goal ≥ 0.8", strehlVerdict, strehlVerdict == "diffraction-limited");
  // Indices outside the zone list are skipped. The comma depends on whether any text has been
  // written yet, not on the loop position, so a skipped first index leaves no leading comma. The
  // plus sign is fixed text: a zone at 75 mm standing 12.34 nm high reads "75.0 mm (+12.3 nm)".
  std::string highest;
  for (const std::size_t j : t.highestZones) {
    if (j >= t.zones.size()) continue;
    if (!highest.empty()) highest += ", ";
    highest += Fixed(t.zones[j].radius, 1) + " mm (+" + Fixed(t.zones[j].heightNm, 1) + " nm)";
  }
  // The zones run across the last two columns, which would be as wide as
  // three zones otherwise and push the table past the page.
  html += "<tr>" + Cell("Where to polish (highest zones)", "name") + Cell("") +
          "<td class=\"name\" colspan=\"2\">" +
          XmlEscape(highest.empty() ? "no zone stands above the target" : highest) + "</td></tr>";
  html += "</tbody></table>";
  html +=
      "<p class=\"note screen\">The charts and the zone table below show the mirror against the "
      "target conic. The reduction's own error on the target (the readings joined by straight "
      "lines between zones), which the target's readings share, is taken out. The correction "
      "of a zone is the measured knife travel from the previous zone over the target's.</p>";
  return html;
}

// The readings of set s at zone j as the sheet wrote them (its own zero and
// unit), where the report has the sheet.
const std::vector<std::vector<ExtReal>>* ReadingsAsWritten(const RunResults& r) {
  // The pointer refers into r.sheet and is valid only as long as r is. A missing sheet and a sheet
  // without readings both give null, on which ZoneTable falls back to the readings of each set in
  // mm.
  if (!r.sheet || r.sheet->readingsAsWritten.empty()) return nullptr;
  return &r.sheet->readingsAsWritten;
}

// The zone table in the form of the field's Foucault sheets: hm, the
// paraboloid's own reading from its centre (hm^2/R with the source fixed,
// hm^2/2R with it moving with the knife), the readings as written, the
// reading reduced and the reference's (in inches beside mm for a sheet in
// inches), lambda_c (measured less the reference's), the tolerance, u (the
// transverse aberration at the focus) and lambda f / rho, the two with the
// sign of lambda_c where the light returns along the normal.
std::string ZoneTable(const RunResults& r) {
  // These flags choose the optional columns. Each is tested once for the headings and again for
  // the cells of every zone, in the same order, so a new column needs both places or the numbers
  // shift under the wrong headings.
  const bool caustic = r.testKind == TestKind::caustic;
  const bool foucault = r.testKind == TestKind::foucault;
  const bool fixedSource = r.sourceMode == SourceMode::fixed;
  const auto* written = ReadingsAsWritten(r);
  const bool inches = r.sheet && r.sheet->unitMm != 1.0L;
  // Millimetres in one unit of the sheet; dividing by it turns mm into that unit. With 25.4, a
  // reading of 2.54 mm is shown as 0.10000.
  const ExtReal perUnit = inches ? r.sheet->unitMm : 1.0L;
  const std::string unit = r.sheet ? r.sheet->units : "mm";
  std::string html = "<table id=\"zones\"><thead><tr><th>zone</th><th>hm (mm)</th>";
  if (foucault) html += fixedSource ? "<th>hm²/R (mm)</th>" : "<th>hm²/2R (mm)</th>";
  if (written) {
    // The number of columns comes from the readings, not from the labels, so a set without a label
    // still gets its column, headed "as written".
    for (std::size_t s = 0; s < written->size(); ++s) {
      const std::string label =
          s < r.setLabels.size() ? XmlEscape(r.setLabels[s]) : std::string("as written");
      html += "<th>" + label + " (" + XmlEscape(unit) + ")</th>";
    }
  } else {
    for (const std::string& label : r.setLabels) html += "<th>" + XmlEscape(label) + " (mm)</th>";
  }
  const std::string expected = r.againstTarget ? "target's" : "paraboloid's";
  // With sets, the reading reduced is the one combined from them.
  const std::string reduced = r.setLabels.empty() ? "reading" : "combined";
  html += "<th>" + reduced + " (mm)</th><th>" + expected + " (mm)</th>";
  if (inches) html += "<th>" + reduced + " (in)</th><th>" + expected + " (in)</th>";
  html += "<th>λc (mm)</th>";
  if (inches) html += "<th>λc (in)</th>";
  if (caustic) html += "<th>lateral (mm)</th><th>" + expected + " lateral (mm)</th>";
  html += "<th>tolerance ± (mm)</th><th>u (µm)</th><th>λf/ρ</th>";
  if (r.target) html += "<th>height (nm)</th><th>correction (%)</th>";
  html += "</tr></thead><tbody>";
  const ExtReal radius = r.figures.curvatureRadius;
  int n = 0;
  for (const ZoneResult& z : r.zones) {
    // j is taken before n goes up, so j indexes the other lists from 0 while the printed zone
    // number starts at 1: the first row has j = 0 and shows 1.
    const std::size_t j = std::size_t(n);
    html += "<tr>" + Cell(std::to_string(++n)) + Cell(Fixed(z.radius, 2));
    if (foucault) {
      // A radius of curvature that is not positive gives 0 rather than a division by zero. For a
      // zone at 100 mm and R = 2000 mm the value is 10000 / 2000 = 5.0000 mm with the source
      // fixed, and half of it, 2.5000 mm, with the source moving.
      const ExtReal own = radius > 0.0L ? z.radius * z.radius / radius : 0.0L;
      html += Cell(Fixed(fixedSource ? own : own * 0.5L, 4));
    }
    if (written) {
      for (const std::vector<ExtReal>& set : *written) {
        // The sets may differ in length; one with no reading at this zone leaves an empty cell, so
        // the columns after it keep their places. Five decimals are used for inches because a step
        // there is 25.4 times as large as in mm.
        html += Cell(j < set.size() ? Fixed(set[j], inches ? 5 : 4) : "");
      }
    } else {
      // Runs over the labels, as the headings did, and not over the zone's own values, so a zone
      // with fewer values still fills every set column.
      for (std::size_t s = 0; s < r.setLabels.size(); ++s) {
        html += Cell(s < z.setAxial.size() ? Fixed(z.setAxial[s], 4) : "");
      }
    }
    // Taken from the unrounded readings, so the last digit can differ from the difference of the
    // two numbers printed beside it.
    const ExtReal difference = z.axial - z.expectedAxial;
    html += Cell(Fixed(z.axial, 4)) + Cell(Fixed(z.expectedAxial, 4));
    if (inches)
      html += Cell(Fixed(z.axial / perUnit, 5)) + Cell(Fixed(z.expectedAxial / perUnit, 5));
    html += Cell(Fixed(difference, 4));
    if (inches) html += Cell(Fixed(difference / perUnit, 5));
    if (caustic) html += Cell(Fixed(z.lateral, 4)) + Cell(Fixed(z.expectedLateral, 4));
    // A tolerance of zero or less shows as a dash. u is recovered from the ratio by multiplying by
    // ρ in mm and by 1000: a ratio of 0.5 with ρ = 0.004 mm gives 2.00 µm. The limit is tested
    // before rounding and exactly ±1 passes, so 1.004 prints as "1.00" and is still marked.
    html += Cell(z.axialTolerance > 0.0L ? Fixed(z.axialTolerance, 4) : "–") +
            Cell(Fixed(z.lambdaFOverRho * r.figures.airyRadiusMm * 1000.0L, 2)) +
            Cell(Fixed(z.lambdaFOverRho, 2),
                 z.lambdaFOverRho > 1.0L || z.lambdaFOverRho < -1.0L ? "bad" : nullptr);
    // The target's zones are matched to the rows by index, so both lists must be in the same
    // order. A zone without a correction value shows a dash.
    if (r.target && j < r.target->zones.size()) {
      const TargetZoneResult& t = r.target->zones[j];
      html += Cell(Fixed(t.heightNm, 1)) +
              Cell(t.correctionPercent ? Fixed(*t.correctionPercent, 1) : "–");
    }
    html += "</tr>";
  }
  html += "</tbody></table>";
  return html;
}

// What the zone table's columns are and which sign they carry.
std::string ZoneTableNote(const RunResults& r) {
  // The added sentences hang on the same conditions as the columns they explain, the hm² column
  // for the Foucault test and the inch columns for a sheet not in mm, so change them along with
  // ZoneTable.
  std::string note =
      "<p class=\"note screen\">hm is the zone's radius. λc is the reading less the reference's, "
      "positive where the zone focuses beyond it; u is the transverse aberration at the focus and "
      "λf/ρ that over the Airy radius ρ, both with the sign of λc, as the field's Foucault sheets "
      "print them: beyond ±1 the zone's light falls outside the Airy disc.";
  if (r.testKind == TestKind::foucault) {
    note += r.sourceMode == SourceMode::fixed
                ? " hm²/R is the paraboloid's own reading from its centre of curvature with the "
                  "source fixed."
                : " hm²/2R is the paraboloid's own reading from its centre of curvature with the "
                  "source moving with the knife.";
  }
  if (r.sheet && r.sheet->unitMm != 1.0L) {
    note +=
        " The readings as written are in the sheet's own zero and unit; the reduced and "
        "expected readings and λc stand in inches beside mm.";
  }
  return note + "</p>";
}

std::string SetTable(const RunResults& r) {
  // A single set reduced alone would have nothing to be compared with, so the table appears only
  // from two sets on.
  if (r.sets.size() < 2) return "";
  std::string html =
      "<h2>Reading sets reduced alone</h2><table id=\"sets\"><thead><tr>"
      "<th class=\"name\">set</th><th>focal length (mm)</th><th>conic constant</th>"
      "<th>P-V (waves)</th><th>RMS (waves)</th><th>Strehl ratio</th></tr></thead><tbody>";
  for (const SetResult& s : r.sets) {
    html += "<tr>" + Cell(XmlEscape(s.label), "name");
    // The message spans the five number columns and closes its own row; the figures of a set that
    // did not reduce are not read.
    if (!s.reduced) {
      html += "<td colspan=\"5\" class=\"name\">does not reduce alone</td></tr>";
      continue;
    }
    html += Cell(Fixed(s.focalLength, 1)) + Cell(Fixed(s.conicConstant, 3)) +
            Cell(Fixed(s.pvWaves, 3)) + Cell(Fixed(s.rmsWaves, 3)) + Cell(Fixed(s.strehl, 3)) +
            "</tr>";
  }
  html += "</tbody></table>";
  return html;
}

std::string Figure(const std::string& svg, const std::string& caption) {
  // The SVG is markup and goes in as it is, while the caption is plain text and is escaped here,
  // so callers must not escape it first.
  return "<figure class=\"chart\">" + svg + "<figcaption>" + XmlEscape(caption) +
         "</figcaption></figure>";
}

std::string Charts(const RunResults& r) {
  std::string html = "<div class=\"charts\">";
  // The target is asked about first, so a view with both flags set is named after the target.
  const std::string reference =
      r.againstTarget      ? "the target conic"
      : r.againstReference ? "the least-squares paraboloid, the method's own error taken out"
                           : "the best-fit parabola";
  html += Figure(RenderSvgChart(DeviationChart(r), kChartWidth, kChartHeight),
                 "(a) Surface minus " + reference +
                     "; dashed and shaded where the curve "
                     "runs beyond the first and last measured zone.");
  const std::string source = SourceKey(r.sourceMode);
  // Any test other than Foucault takes the second caption, which mentions no envelope and sends
  // the reader to the λf/ρ chart for the criterion.
  const std::string readings =
      r.testKind == TestKind::foucault
          ? "(b) Measured minus the " + std::string(r.againstTarget ? "target" : "paraboloid") +
                "'s readings, within the envelope where the "
                "transverse aberration stays inside the Airy radius (" +
                source + " source); below it, λf/ρ along the radius."
          : "(b) Measured minus the " + std::string(r.againstTarget ? "target" : "paraboloid") +
                "'s axial readings (" + source +
                " source). Caustic readings follow the zone's curvature rather than its slope, "
                "so the criterion is shown below as λf/ρ along the radius.";
  // Both SVGs share one figure and one caption, since the caption speaks of λf/ρ as standing
  // below.
  html += Figure(RenderSvgChart(ReadingChart(r), kChartWidth, kChartHeight) +
                     RenderSvgChart(AberrationChart(r), kChartWidth, kAberrationHeight),
                 readings);
  html += Figure(RenderSvgChart(FarFieldChart(r), kChartWidth, kChartHeight),
                 "(c) The star image at focus, 550 nm, log scale.");
  html += Figure(RenderSvgChart(EncircledEnergyChart(r), kChartWidth, kChartHeight),
                 "(d) Share of the light within each angle from the centre of the image.");
  html += "</div>";
  return html;
}

// The session's date, work and notes, as the sheet gives them.
std::string SessionRows(const SessionLog& log) {
  // Each row appears only when its entry is filled, so an empty log adds nothing to the setup
  // table.
  std::string html;
  if (!log.date.empty()) {
    html += "<tr>" + Cell("Date", "name") + Cell(XmlEscape(log.date), "name") + "</tr>";
  }
  // Either part is enough for the row. The separator is written only after a text: "figuring" with
  // 30 minutes gives "figuring · 30 min", and 30 minutes alone gives "30 min".
  if (!log.work.empty() || log.minutes) {
    std::string work = XmlEscape(log.work);
    if (log.minutes) {
      work += std::string(work.empty() ? "" : " · ") + Fixed(*log.minutes, 0) + " min";
    }
    html += "<tr>" + Cell("Work", "name") + Cell(work, "name") + "</tr>";
  }
  if (!log.notes.empty()) {
    html += "<tr>" + Cell("Notes", "name") + Cell(XmlEscape(log.notes), "name") + "</tr>";
  }
  return html;
}

std::string Header(const RunResults& r) {
  // No label and one label both count as a single set, so a sheet without named sets still reads
  // "1 reading set".
  std::string sets = r.setLabels.size() > 1 ? std::to_string(r.setLabels.size()) + " reading sets"
                                            : "1 reading set";
  std::string html = "<h1>" + XmlEscape(r.title) + "</h1>";
  html += "<p class=\"run\" id=\"run\">File " + XmlEscape(r.run.fileName) + " · reduced " +
          XmlEscape(r.run.runTime) + " · zonal " + XmlEscape(r.run.version) + "</p>";
  html += "<table id=\"setup\"><tbody>";
  html += "<tr>" + Cell("Test", "name") +
          Cell(XmlEscape(TestText(r.testKind)) + ", " + XmlEscape(SourceText(r)), "name") + "</tr>";
  // A hole diameter of zero is how the results express a mirror without a hole.
  html += "<tr>" + Cell("Diameter", "name") +
          Cell(Fixed(r.diameter, 1) + " mm" +
                   (r.hole > 0.0L ? ", hole " + Fixed(r.hole, 1) + " mm" : ", no hole"),
               "name") +
          "</tr>";
  html += "<tr>" + Cell("Zones", "name") +
          Cell(std::to_string(r.zones.size()) + " zones, " + sets, "name") + "</tr>";
  html += SessionRows(r.run.session);
  html += "</tbody></table>";
  return html;
}

}  // namespace

std::string ReportHtml(const RunResults& results) {
  std::string html =
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n<meta name=\"viewport\" content=\"width=device-width\"/>\n"
      "<title>" +
      XmlEscape(results.title) + " – zonal report</title>\n<style>" + kStyle +
      "</style>\n</head>\n<body>\n";
  html += Header(results);
  // The wrapper div also steers the print layout: its presence narrows the charts that follow it,
  // and its two inner divs become the columns on paper.
  if (results.quoted) {
    // Side by side on paper, so that the first page still holds the charts.
    html += "<div class=\"figureblocks\"><div>" + QuotedFiguresSection(results) +
            "</div><div><h2>Figures of the classic method</h2>" + FiguresTable(results) +
            "</div></div>";
  } else {
    html += "<h2>Figures</h2>" + FiguresTable(results);
  }
  html += TargetTable(results);
  if (results.astigmatism) html += AstigmatismSection(*results.astigmatism);
  // With a target conic the charts and the zones are those against it.
  // Without a target the deviation is the one of the figures to quote.
  const RunResults shown = WithQuotedDeviation(TargetView(results));
  // From here on the view stands in for the results, so that the charts, the zone table and its
  // note all name the same reference. ImagesSection takes both, because it shows the pictures
  // against the parabola and against the target one after the other.
  html += "<h2>Charts</h2>" + Charts(shown);
  html += ImagesSection(results, shown);
  // The zones div starts a new page in print. SetTable gets the original results, as its figures
  // belong to the sets reduced alone and not to the view.
  html += "<div class=\"zones\"><h2>Zones</h2>" + ZoneTable(shown) + ZoneTableNote(shown) +
          SetTable(results) + "</div>";
  html += "\n</body>\n</html>\n";
  // The narrow-window rules match a stack class and data-label attributes that no function above
  // writes on its tables, so this pass must come after every table is in the page.
  return StackTables(html);
}

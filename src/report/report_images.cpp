// The pictures and the MTF chart of the report.
#include "report/report_images.h"

#include <cmath>

#include "results/target_results.h"
#include "text/format_real.h"

namespace {

constexpr int kChartWidth = 640;
constexpr int kChartHeight = 330;
constexpr int kDetailChartWidth = kChartWidth;
// The detail chart spans periods out to this many times the cut-off's, where
// the curves are close to their limit of full contrast.
constexpr ExtReal kDetailSpan = 8.0L;
constexpr ExtReal kArcsecPerRadian = 206264.80624709636L;
constexpr ExtReal kDawesArcsecMm = 116.0L;  // the Dawes limit is 116 / D arcsec, D in mm

double D(ExtReal v) { return static_cast<double>(v); }

std::string Percent(ExtReal share) { return FormatReal(share * 100.0L, 0, 2); }

// " % at s = 0.2", with the 80 % and 95 % intervals over the trials where the
// run has a confidence statement.
std::string LossAt(ExtReal loss, const FigureSpread* spread, const char* where) {
  std::string text = Percent(loss) + " % at s = " + where;
  if (spread != nullptr) {
    text += " (80 % interval " + Percent(spread->low80) + " .. " + Percent(spread->high80) +
            " %, 95 % " + Percent(spread->low95) + " .. " + Percent(spread->high95) + " %)";
  }
  return text;
}

// The letters of the two MTF figures: (e) and (f) against the parabola, (g)
// and (h) against the target.
const char* Letter(const RunResults& r, bool detail) {
  if (r.againstTarget) return detail ? "(h) " : "(g) ";
  return detail ? "(f) " : "(e) ";
}

// The charts' ids, unique in the page: the target's end in "-target".
std::string ChartId(const RunResults& r, const char* id) {
  return std::string(id) + (r.againstTarget ? "-target" : "");
}

std::string MtfFigure(const RunResults& r) {
  // Detail of one period per lambda / (s D) radians: s = 1 is lambda / D.
  const ExtReal cutoffArcsec = kArcsecPerRadian * kWavelengthMm / r.diameter;
  // The trials' intervals are about each trial's own parabola.
  const ConfidenceFigures* c = r.confidence && !r.againstTarget ? &*r.confidence : nullptr;
  return "<figure class=\"chart\">" + RenderSvgChart(MtfChart(r), kChartWidth, kChartHeight) +
         "<figcaption>" +
         XmlEscape(
             Letter(r, false) +
             std::string("Contrast of a sine grating against its fineness s = ν/ν_c; s = 1 is "
                         "detail with a period of λ/D = ") +
             FormatReal(cutoffArcsec, 0, 3) + " arcsec, s = 0.5 of " +
             FormatReal(cutoffArcsec * 2.0L, 0, 3) +
             " arcsec. Contrast lost against "
             "the perfect mirror of the same obstruction: " +
             LossAt(r.contrastLoss02, c ? &c->contrastLoss02 : nullptr, "0.2") + ", " +
             LossAt(r.contrastLoss05, c ? &c->contrastLoss05 : nullptr, "0.5") + ".") +
         "</figcaption></figure>";
}

std::string MtfDetailFigure(const RunResults& r) {
  return "<figure class=\"chart\">" +
         RenderSvgChart(MtfDetailChart(r), kDetailChartWidth, kChartHeight) + "<figcaption>" +
         XmlEscape(
             Letter(r, true) +
             std::string("The same contrast against the size of the detail, one period of the "
                         "grating in arcsec; the Dawes limit, ") +
             FormatReal(kDawesArcsecMm / r.diameter, 0, 2) +
             " arcsec for this aperture, is where two equal stars just split.") +
         "</figcaption></figure>";
}

// The three curves of both MTF charts, in the colours they share.
struct MtfCurves {
  ChartSeries mirror{ChartSeries::Kind::line, "mirror", "#1f5fbf", {}, {}};
  ChartSeries perfect{
      ChartSeries::Kind::dashedLine, "perfect, same obstruction", "#d9822b", {}, {}};
  ChartSeries open{ChartSeries::Kind::dashedLine, "perfect, unobstructed", "#6a6a6a", {}, {}};

  void Add(double x, double mtf, double perfectMtf, double openMtf) {
    mirror.points.push_back({x, mtf});
    perfect.points.push_back({x, perfectMtf});
    open.points.push_back({x, openMtf});
  }
  void Add(double x, const MtfPoint& p) {
    Add(x, D(std::fabs(p.otf)), D(p.perfect), D(p.perfectUnobstructed));
  }
  // The unobstructed mirror only where it differs from the perfect one.
  void MoveInto(Chart& chart, bool obstructed) {
    if (obstructed) chart.series.push_back(std::move(open));
    chart.series.push_back(std::move(mirror));
    chart.series.push_back(std::move(perfect));
  }
};

std::string Picture(const ImagePanel& panel) {
  return "<figure class=\"picture\"><img src=\"data:image/png;base64," + Base64(panel.png) +
         "\" width=\"" + std::to_string(panel.width) + "\" height=\"" +
         std::to_string(panel.height) + "\" alt=\"" + XmlEscape(panel.fileName) +
         "\"/><figcaption>" + XmlEscape(panel.caption) + "</figcaption></figure>";
}

}  // namespace

Chart MtfChart(const RunResults& results) {
  Chart chart;
  chart.id = ChartId(results, "chart-mtf");
  chart.title = results.againstTarget ? "Modulation transfer function against the target"
                                      : "Modulation transfer function";
  // The detail's size beside the frequency: s = 1 is a period of lambda / D.
  const ExtReal cutoffArcsec = kArcsecPerRadian * kWavelengthMm / results.diameter;
  chart.x = {
      "spatial frequency s = ν/ν_c (detail of " + FormatReal(cutoffArcsec, 0, 2) + "/s arcsec)",
      0.0, 1.0, false, 0.1};
  chart.y = {"contrast (MTF)", 0.0, 1.0, false, 0.1};
  MtfCurves curves;
  for (const MtfPoint& p : results.mtf) curves.Add(D(p.s), p);
  chart.marks.push_back(D(kArcsecPerRadian * kWavelengthMm / kDawesArcsecMm));
  chart.marksLabel = "Dawes limit";
  curves.MoveInto(chart, results.hole > 0.0L);
  return chart;
}

Chart MtfDetailChart(const RunResults& results) {
  Chart chart;
  chart.id = ChartId(results, "chart-mtf-detail");
  chart.title = results.againstTarget ? "Contrast against the detail, against the target"
                                      : "Contrast against the size of the detail";
  const ExtReal cutoffArcsec = kArcsecPerRadian * kWavelengthMm / results.diameter;
  chart.x = RoundAxis({"period of the detail (arcsec)", 0.0, D(cutoffArcsec * kDetailSpan), false});
  chart.y = {"contrast (MTF)", 0.0, 1.0, false, 0.1};
  MtfCurves curves;
  // Finer detail than the cut-off's period is not imaged at all.
  curves.Add(0.0, 0.0, 0.0, 0.0);
  // From the cut-off (s = 1) out to the coarsest detail the axis shows, s
  // falling: a period of cutoffArcsec / s.
  for (auto p = results.mtf.rbegin(); p != results.mtf.rend(); ++p) {
    if (p->s <= 0.0L) break;
    const double period = D(cutoffArcsec / p->s);
    curves.Add(period, *p);
    if (period > chart.x.hi) break;
  }
  chart.marks.push_back(D(kDawesArcsecMm / results.diameter));
  chart.marksLabel = "Dawes limit";
  curves.MoveInto(chart, results.hole > 0.0L);
  return chart;
}

// The MTF charts and the pictures against one reference.
std::string SeeingBlock(const RunResults& r) {
  std::string html = "<div class=\"mtf\">";
  if (!r.mtf.empty()) html += MtfFigure(r) + MtfDetailFigure(r);
  html += "</div>";
  if (!r.images.empty()) {
    html += "<div class=\"pictures\">";
    for (const ImagePanel& panel : r.images) html += Picture(panel);
    html += "</div>";
  }
  return html;
}

std::string ImagesSection(const RunResults& results, const RunResults& targetView) {
  if (results.mtf.empty() && results.images.empty()) return "";
  // On the screen only: the printed report stays on its two pages.
  std::string html = "<div class=\"screen\" id=\"seeing\"><h2>What the tester sees</h2>";
  if (!results.target) return html + SeeingBlock(results) + "</div>";
  const ExtReal k0 = results.target->conicConstant;
  return html + "<h3>Against the best-fit parabola</h3>" + SeeingBlock(results) +
         "<h3>Against the target conic, K0 = " + FormatReal(k0, 0, 4) + "</h3>" +
         SeeingBlock(targetView) + "</div>";
}

std::string Base64(const std::vector<unsigned char>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
    for (int k = 3; k >= 0; --k) text += kDigits[(v >> (6 * k)) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = unsigned(bytes[i]) << 16;
    if (rest == 2) v |= unsigned(bytes[i + 1]) << 8;
    text += kDigits[(v >> 18) & 63];
    text += kDigits[(v >> 12) & 63];
    text += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

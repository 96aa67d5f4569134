// Drawing a chart into SVG text. Coordinates are written with two decimals,
// independent of any locale.
#include "report/svg_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "text/nice_step.h"

namespace {

// The plot area inside the SVG: room for the title and legend above, the tick
// labels and axis labels left and below.
constexpr double kLeft = 72.0;
constexpr double kRight = 16.0;
constexpr double kLegendTop = 40.0;  // baseline of the first legend row
constexpr double kLegendRow = 14.0;
constexpr double kBottom = 44.0;

// std::to_chars writes no terminator, so the string is built from the start of the buffer and the
// end pointer it returns.
std::string Number(double v) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
}

// A step already set on the axis wins, as after RoundAxis, so the ticks and their labels use the
// very step the bounds were rounded to. Only an axis without one has its step worked out from its
// range.
double LinearStep(const ChartAxis& axis) {
  if (axis.step > 0.0) return axis.step;
  return static_cast<double>(NiceStep(static_cast<long double>(axis.hi - axis.lo)));
}

// Maps data to user units of the plot area.
class Frame {
 public:
  // SVG's y grows downwards, so y0_, where the axis's low end maps, is the bottom of the plot and
  // the larger number; Y thereby turns the data the right way up. The frame keeps a reference to
  // the chart, which must outlive it.
  Frame(const Chart& chart, int width, int height, double top)
      : chart_(chart), x0_(kLeft), x1_(width - kRight), y0_(height - kBottom), y1_(top) {}

  double X(double x) const { return Map(chart_.x, x, x0_, x1_); }
  double Y(double y) const { return Map(chart_.y, y, y0_, y1_); }
  double left() const { return x0_; }
  double right() const { return x1_; }
  double bottom() const { return y0_; }
  double top() const { return y1_; }

 private:
  static double Map(const ChartAxis& axis, double v, double from, double to) {
    double lo = axis.lo;
    double hi = axis.hi;
    // A logarithmic axis is interpolated in exponents: on 1..1000 the value 10 lies a third of the
    // way along. A value of 0 there becomes -30, ten plot lengths before the start, and log10 is
    // never taken of it.
    if (axis.logarithmic) {
      lo = std::log10(lo);
      hi = std::log10(hi);
      // Zero and negative values sit far below the axis, where the clip path hides them.
      v = v > 0.0 ? std::log10(v) : lo - 10.0 * (hi - lo);
    }
    // Nothing is clamped here: a value beyond the axis maps outside the plot area, and the clip
    // path cuts it off. The division needs hi to differ from lo. With a width of 800, an x axis of
    // 0..10 puts 5 at 72 + 0.5 * 712 = 428.
    return from + (v - lo) / (hi - lo) * (to - from);
  }

  const Chart& chart_;
  double x0_, x1_, y0_, y1_;
};

std::string PolylinePoints(const Frame& f, const std::vector<ChartPoint>& points) {
  std::string out;
  for (const ChartPoint& p : points) {
    // A point that is not finite is left out, since "nan" or "inf" would spoil the attribute's
    // list of numbers. The line then joins the neighbours on either side; it does not break there.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (!out.empty()) out += ' ';
    out += Number(f.X(p.x)) + "," + Number(f.Y(p.y));
  }
  return out;
}

void DrawAxes(std::string& svg, const Chart& chart, const Frame& f) {
  const std::vector<double> xt = AxisTicks(chart.x);
  const std::vector<double> yt = AxisTicks(chart.y);
  // A step of 0 is the signal by which TickText knows a decade of a logarithmic axis, so it must
  // not reach it for a linear one.
  const double xStep = chart.x.logarithmic ? 0.0 : LinearStep(chart.x);
  const double yStep = chart.y.logarithmic ? 0.0 : LinearStep(chart.y);
  svg += "<g class=\"grid\" stroke=\"#d8d8d8\" stroke-width=\"0.6\">";
  for (double t : xt) {
    svg += "<line x1=\"" + Number(f.X(t)) + "\" y1=\"" + Number(f.top()) + "\" x2=\"" +
           Number(f.X(t)) + "\" y2=\"" + Number(f.bottom()) + "\"/>";
  }
  for (double t : yt) {
    svg += "<line x1=\"" + Number(f.left()) + "\" y1=\"" + Number(f.Y(t)) + "\" x2=\"" +
           Number(f.right()) + "\" y2=\"" + Number(f.Y(t)) + "\"/>";
  }
  svg += "</g>";
  svg += "<rect x=\"" + Number(f.left()) + "\" y=\"" + Number(f.top()) + "\" width=\"" +
         Number(f.right() - f.left()) + "\" height=\"" + Number(f.bottom() - f.top()) +
         "\" fill=\"none\" stroke=\"#333\" stroke-width=\"1\"/>";
  svg += "<g class=\"ticks\" font-size=\"11\" fill=\"#222\">";
  for (double t : xt) {
    svg += "<line x1=\"" + Number(f.X(t)) + "\" y1=\"" + Number(f.bottom()) + "\" x2=\"" +
           Number(f.X(t)) + "\" y2=\"" + Number(f.bottom() + 4.0) + "\" stroke=\"#333\"/>";
    svg += "<text x=\"" + Number(f.X(t)) + "\" y=\"" + Number(f.bottom() + 16.0) +
           "\" text-anchor=\"middle\">" + XmlEscape(TickText(t, xStep)) + "</text>";
  }
  for (double t : yt) {
    svg += "<line x1=\"" + Number(f.left() - 4.0) + "\" y1=\"" + Number(f.Y(t)) + "\" x2=\"" +
           Number(f.left()) + "\" y2=\"" + Number(f.Y(t)) + "\" stroke=\"#333\"/>";
    // The baseline sits 4 units below the tick, which brings digits of size 11 to about mid-height
    // on it.
    svg += "<text x=\"" + Number(f.left() - 7.0) + "\" y=\"" + Number(f.Y(t) + 4.0) +
           "\" text-anchor=\"end\">" + XmlEscape(TickText(t, yStep)) + "</text>";
  }
  svg += "</g>";
  const double midX = (f.left() + f.right()) / 2.0;
  const double midY = (f.top() + f.bottom()) / 2.0;
  svg += "<text class=\"axis-label\" x=\"" + Number(midX) + "\" y=\"" + Number(f.bottom() + 34.0) +
         "\" text-anchor=\"middle\" font-size=\"12\">" + XmlEscape(chart.x.label) + "</text>";
  // The text has no x or y of its own: the translation carries its origin to the middle of the
  // axis, and the rotation then turns it about that point to read upwards.
  svg += "<text class=\"axis-label\" transform=\"translate(16 " + Number(midY) +
         ") rotate(-90)\" text-anchor=\"middle\" font-size=\"12\">" + XmlEscape(chart.y.label) +
         "</text>";
}

// The shaded stretches, under the grid and the data.
void DrawSpans(std::string& svg, const Chart& chart, const Frame& f) {
  // The name must match the clipPath that RenderSvgChart defines from the same id.
  svg += "<g clip-path=\"url(#" + chart.id + "-clip)\">";
  for (const ChartSpan& s : chart.spans) {
    // The ends are put in order first because an SVG rect may not have a negative width; a span
    // given as 30 to 10 is drawn like one from 10 to 30.
    const double a = f.X(std::min(s.from, s.to));
    const double b = f.X(std::max(s.from, s.to));
    svg += "<rect class=\"span\" x=\"" + Number(a) + "\" y=\"" + Number(f.top()) + "\" width=\"" +
           Number(b - a) + "\" height=\"" + Number(f.bottom() - f.top()) + "\" fill=\"" + s.colour +
           "\"/>";
  }
  svg += "</g>";
}

void DrawData(std::string& svg, const Chart& chart, const Frame& f) {
  svg += "<g clip-path=\"url(#" + chart.id + "-clip)\">";
  // The marks come before the series so that the curves are painted over them.
  for (double m : chart.marks) {
    svg += "<line class=\"mark\" x1=\"" + Number(f.X(m)) + "\" y1=\"" + Number(f.top()) +
           "\" x2=\"" + Number(f.X(m)) + "\" y2=\"" + Number(f.bottom()) +
           "\" stroke=\"#8a8a8a\" stroke-width=\"0.8\" stroke-dasharray=\"2 3\"/>";
  }
  for (const ChartSeries& s : chart.series) {
    switch (s.kind) {
      case ChartSeries::Kind::band: {
        // The band is one closed polygon: along the lower bound from first point to last, then
        // back along the upper one. Three points give the lower 0, 1, 2 followed by the upper 2,
        // 1, 0; in any other order the outline would cross itself.
        std::vector<ChartPoint> outline = s.points;
        // The index is unsigned, so it is tested before it is decremented: the body sees size - 1
        // down to 0, and an empty series is not entered.
        for (std::size_t i = s.points.size(); i-- > 0;) {
          // Where `upper` is shorter than `points`, the lower value stands in, and the band has no
          // thickness there.
          outline.push_back({s.points[i].x, i < s.upper.size() ? s.upper[i] : s.points[i].y});
        }
        svg += "<polygon class=\"band\" points=\"" + PolylinePoints(f, outline) + "\" fill=\"" +
               s.colour + "\" fill-opacity=\"0.35\" stroke=\"none\"/>";
        break;
      }
      case ChartSeries::Kind::points:
        for (const ChartPoint& p : s.points) {
          if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
          svg += "<circle cx=\"" + Number(f.X(p.x)) + "\" cy=\"" + Number(f.Y(p.y)) +
                 "\" r=\"3.5\" fill=\"" + s.colour + "\" stroke=\"#fff\" stroke-width=\"0.8\"/>";
        }
        break;
      case ChartSeries::Kind::line:
      case ChartSeries::Kind::dashedLine:
        svg += "<polyline points=\"" + PolylinePoints(f, s.points) + "\" fill=\"none\" stroke=\"" +
               s.colour + "\" stroke-width=\"1.6\"" +
               (s.kind == ChartSeries::Kind::dashedLine ? " stroke-dasharray=\"6 4\"" : "") + "/>";
        break;
    }
  }
  svg += "</g>";
}

// One legend entry: its swatch and text at x, y (baseline); returns the x after it.
double LegendEntry(std::string& svg, double x, double y, const std::string& swatch,
                   const std::string& label) {
  svg += swatch;
  // The text starts 22 units in, 4 clear of a swatch 18 wide.
  svg += "<text x=\"" + Number(x + 22.0) + "\" y=\"" + Number(y) + "\">" + XmlEscape(label) +
         "</text>";
  // A rough width of the text at 11 units: enough room for the next entry.
  return x + 22.0 + 6.2 * static_cast<double>(label.size()) + 16.0;
}

// The legend in rows above the plot area; returns the baseline of its last row.
double DrawLegend(std::string& svg, const Chart& chart, int width) {
  double x = kLeft;
  double y = kLegendTop;
  // Starts a new row when the coming entry would pass the right margin. It moves x and y
  // themselves, so it must be called before the swatch is built from them. The test on x keeps an
  // entry wider than a whole row from leaving an empty row above it. At a width of 800 a label of
  // 10 characters needs 102, so it wraps once x is beyond 682.
  auto next = [&](double needed) {
    if (x + needed > width - kRight && x > kLeft) {
      x = kLeft;
      y += kLegendRow;
    }
  };
  svg += "<g class=\"legend\" font-size=\"11\" fill=\"#222\">";
  for (const ChartSeries& s : chart.series) {
    if (s.label.empty()) continue;
    // The 40 covers the 22 units before the text and the 16 after it in LegendEntry; the two
    // estimates have to change together. The size counts bytes, so a letter of several bytes in
    // UTF-8 is given more room than it fills.
    next(40.0 + 6.2 * static_cast<double>(s.label.size()));
    std::string swatch;
    const std::string cy = Number(y - 4.0);
    switch (s.kind) {
      case ChartSeries::Kind::points:
        swatch = "<circle cx=\"" + Number(x + 9.0) + "\" cy=\"" + cy + "\" r=\"3.5\" fill=\"" +
                 s.colour + "\"/>";
        break;
      case ChartSeries::Kind::band:
        swatch = "<rect x=\"" + Number(x) + "\" y=\"" + Number(y - 9.0) +
                 "\" width=\"18\" height=\"10\" fill=\"" + s.colour + "\" fill-opacity=\"0.35\"/>";
        break;
      case ChartSeries::Kind::line:
      case ChartSeries::Kind::dashedLine:
        swatch = "<line x1=\"" + Number(x) + "\" y1=\"" + cy + "\" x2=\"" + Number(x + 18.0) +
                 "\" y2=\"" + cy + "\" stroke=\"" + s.colour + "\" stroke-width=\"1.6\"" +
                 (s.kind == ChartSeries::Kind::dashedLine ? " stroke-dasharray=\"6 4\"" : "") +
                 "/>";
        break;
    }
    x = LegendEntry(svg, x, y, swatch, s.label);
  }
  // All the marks share one entry, which is left out when there is no mark to explain.
  if (!chart.marks.empty() && !chart.marksLabel.empty()) {
    next(40.0 + 6.2 * static_cast<double>(chart.marksLabel.size()));
    const std::string swatch = "<line x1=\"" + Number(x + 9.0) + "\" y1=\"" + Number(y - 10.0) +
                               "\" x2=\"" + Number(x + 9.0) + "\" y2=\"" + Number(y + 1.0) +
                               "\" stroke=\"#8a8a8a\" stroke-dasharray=\"2 3\"/>";
    x = LegendEntry(svg, x, y, swatch, chart.marksLabel);
  }
  // Spans with the same label get a single entry, in the colour of the first of them.
  std::vector<std::string> seen;
  for (const ChartSpan& s : chart.spans) {
    if (s.label.empty() || std::find(seen.begin(), seen.end(), s.label) != seen.end()) continue;
    seen.push_back(s.label);
    next(40.0 + 6.2 * static_cast<double>(s.label.size()));
    const std::string swatch = "<rect x=\"" + Number(x) + "\" y=\"" + Number(y - 9.0) +
                               "\" width=\"18\" height=\"10\" fill=\"" + s.colour +
                               "\" stroke=\"#999\" stroke-width=\"0.5\"/>";
    x = LegendEntry(svg, x, y, swatch, s.label);
  }
  svg += "</g>";
  // Without any entry this is still the baseline of the first row, so the plot area starts at the
  // same height as with one row.
  return y;
}

}  // namespace

ChartAxis RoundAxis(ChartAxis axis) {
  if (axis.logarithmic) {
    // The bounds go outwards to powers of ten: 0.003..40 becomes 0.001..100.
    axis.lo = std::pow(10.0, std::floor(std::log10(axis.lo)));
    axis.hi = std::pow(10.0, std::ceil(std::log10(axis.hi)));
    // Both bounds on the same power of ten would leave no width to divide by in Frame; 10..10
    // becomes 10..100.
    if (axis.hi <= axis.lo) axis.hi = axis.lo * 10.0;
    return axis;
  }
  if (!(axis.hi > axis.lo)) {
    axis.lo -= 1.0;
    axis.hi += 1.0;
  }
  // Cleared so that LinearStep works from the range; a step the caller had set is dropped.
  axis.step = 0.0;
  const double step = LinearStep(axis);
  // Kept from the range before it is widened, as the wider range could give a different step and
  // the bounds would no longer be ticks.
  axis.step = step;
  // A hair of slack keeps a bound that is a whole step (to rounding) from gaining another.
  axis.lo = std::floor(axis.lo / step + 1e-9) * step;
  // With a step of 0.2, bounds of 0.13 and 0.97 become 0 and 1: 0.97 / 0.2 = 4.85 goes up to 5
  // steps.
  axis.hi = std::ceil(axis.hi / step - 1e-9) * step;
  return axis;
}

std::vector<double> AxisTicks(const ChartAxis& axis) {
  std::vector<double> ticks;
  // The list can be empty: an axis of 2..8 holds no power of ten.
  if (axis.logarithmic) {
    // Whole decades; the exponent counts in integers, exactly.
    for (int e = int(std::ceil(std::log10(axis.lo) - 1e-9)); e <= std::log10(axis.hi) + 1e-9; ++e) {
      ticks.push_back(std::pow(10.0, double(e)));
    }
    return ticks;
  }
  const double step = LinearStep(axis);
  // Each tick is a whole number times the step, not a running sum, so rounding does not build up
  // along the axis. The slack keeps a tick that falls on a bound: 0..1 in steps of 0.2 gives six,
  // both ends included.
  for (double n = std::ceil(axis.lo / step - 1e-9); n * step <= axis.hi + step * 1e-9; n += 1.0) {
    const double t = n * step;
    // Leftovers of rounding near zero, and the negative zero std::ceil can return, become a plain
    // 0.
    ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
  }
  return ticks;
}

std::string TickText(double value, double step) {
  char buffer[64];
  if (step <= 0.0) {  // a decade of a logarithmic axis
    // The limit lies a little under 0.001 so that a power of ten rounded slightly low still prints
    // as "0.001"; 0.0001 gives "1e-4".
    if (value < 0.00099) {
      const int e = static_cast<int>(std::lround(std::log10(value)));
      return "1e" + std::to_string(e);
    }
    // A decade below 1 needs as many decimals as its exponent: 0.01 gives 2, while 100 gives none.
    const int decimals = value < 1.0 ? static_cast<int>(std::lround(-std::log10(value))) : 0;
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, r.ptr);
  }
  int decimals = 0;
  // Decimals are added until the step is a whole number at that scale. For 0.25 the tries are
  // 0.25, 2.5 and 25, so 2 decimals, and the tick 0.5 prints as "0.50" like its neighbours. The
  // cap ends the search for a step that never comes out whole.
  while (decimals < 12 && std::fabs(step * std::pow(10.0, decimals) -
                                    std::round(step * std::pow(10.0, decimals))) > 1e-6) {
    ++decimals;
  }
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text(buffer, r.ptr);
  // Text made only of zeros, a point and a minus is a zero at this precision, so "-0.0" and "0.00"
  // both print as "0".
  if (text.find_first_not_of("-0.") == std::string::npos) return "0";
  return text;
}

std::string RenderSvgChart(const Chart& chart, int width, int height) {
  std::string legend;
  // The legend is laid out first, into its own string, because its number of rows decides where
  // the plot area begins: one row ends at 40 and puts the top at 50, two rows put it at 64.
  const double legendBottom = DrawLegend(legend, chart, width);
  const Frame f(chart, width, height, legendBottom + 10.0);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart-svg\" id=\"" +
                    chart.id + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) +
                    "\" font-family=\"Helvetica, Arial, sans-serif\" role=\"img\">";
  svg += "<title>" + XmlEscape(chart.title) + "</title>";
  svg += "<defs><clipPath id=\"" + chart.id + "-clip\"><rect x=\"" + Number(f.left()) + "\" y=\"" +
         Number(f.top()) + "\" width=\"" + Number(f.right() - f.left()) + "\" height=\"" +
         Number(f.bottom() - f.top()) + "\"/></clipPath></defs>";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>";
  svg += "<text x=\"" + Number(kLeft) + "\" y=\"20\" font-size=\"14\" font-weight=\"bold\">" +
         XmlEscape(chart.title) + "</text>";
  // SVG paints in document order, so these calls set the layers: shading at the back, then grid
  // and axes, then the data.
  DrawSpans(svg, chart, f);
  DrawAxes(svg, chart, f);
  DrawData(svg, chart, f);
  svg += legend;
  svg += "</svg>";
  return svg;
}

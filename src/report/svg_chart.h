// A chart as inline SVG: a plot area with axes, ticks at round values, axis
// labels with units, a legend, and series drawn as lines, dashed lines, points
// or shaded bands; shaded stretches of the x axis and vertical marks. Written
// as well-formed XML that needs no script, font file or other resource.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "text/xml_text.h"

struct ChartPoint {
  double x = 0.0;
  double y = 0.0;
};

struct ChartSeries {
  enum class Kind { line, dashedLine, points, band };
  Kind kind = Kind::line;
  std::string label;   // the legend text; a series without one has no legend entry
  std::string colour;  // an SVG colour, "#rrggbb"
  std::vector<ChartPoint> points;
  std::vector<double>
      upper;  // band only: the upper bound at each point's x (points hold the lower)
};

// A stretch of the x axis shaded across the plot, with its legend text.
struct ChartSpan {
  double from = 0.0;
  double to = 0.0;
  std::string label;
  std::string colour;
};

struct ChartAxis {
  std::string label;  // with its unit, "radius (mm)"
  double lo = 0.0;
  double hi = 1.0;
  bool logarithmic = false;  // decades; lo and hi must then be > 0
  double step = 0.0;         // tick step of a linear axis; 0: NiceStep of the range
};

struct Chart {
  std::string id;  // unique in the page; names the SVG and its clip path
  std::string title;
  ChartAxis x;
  ChartAxis y;
  std::vector<ChartSpan> spans;
  std::vector<double> marks;  // x positions marked by thin vertical lines
  std::string marksLabel;     // their legend text
  std::vector<ChartSeries> series;
};

// The axis range widened to whole steps of the tick step that NiceStep gives
// for it (a range of 0 is widened by 1 on each side first), that step kept as
// the axis's tick step; logarithmic axes to whole decades.
ChartAxis RoundAxis(ChartAxis axis);

// The tick values of an axis as drawn: multiples of the step within lo..hi,
// or the powers of ten within lo..hi for a logarithmic axis.
std::vector<double> AxisTicks(const ChartAxis& axis);

// The text of a tick value: as many decimals as the step needs, no exponent
// (powers of ten below 0.001 as "1e-4").
std::string TickText(double value, double step);

// The chart as one <svg> element of the given size in user units (the page
// scales it to its width). Text is escaped for XML; data outside the axes is
// clipped to the plot area.
std::string RenderSvgChart(const Chart& chart, int width, int height);

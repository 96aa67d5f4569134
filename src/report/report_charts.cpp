// Turning the results into chart series: which curve is measured, which is
// extrapolated, and where the tolerance lies.
#include "report/report_charts.h"

#include <algorithm>
#include <cmath>

namespace {

// One colour serves the measured curve, its dashed extrapolations and the zone points, so they
// read as one mirror; the line kind tells them apart. The two greys fill background spans, not
// curves.
constexpr const char* kMirrorColour = "#1f5fbf";
constexpr const char* kPerfectColour = "#d9822b";
constexpr const char* kBandColour = "#7fa7e0";
constexpr const char* kToleranceColour = "#c0392b";
constexpr const char* kExtrapolatedColour = "#e8e8e8";
constexpr const char* kHoleColour = "#d0d0d0";

double D(ExtReal v) { return static_cast<double>(v); }

// The largest magnitude of the values, 0 for none.
double MaxMagnitude(const std::vector<ChartPoint>& points) {
  // Infinite and NaN values are passed over, so that a single bad point cannot ruin the axis
  // range. A band's upper edge is not in these points, and DeviationChart adds it to the range
  // itself.
  double m = 0.0;
  for (const ChartPoint& p : points) {
    if (std::isfinite(p.y)) m = std::max(m, std::fabs(p.y));
  }
  return m;
}

// An axis from 0 to the data's end, ticked at round values within.
ChartAxis EndingAxis(const std::string& label, double end) {
  // Just the tick step is taken from RoundAxis; the end stays where the data stop, so a 150 mm
  // mirror's axis ends at 75 mm. An end of zero, below zero or NaN becomes 1, which keeps the axis
  // from having no length.
  ChartAxis axis{label, 0.0, end > 0.0 ? end : 1.0, false};
  axis.step = RoundAxis(axis).step;
  return axis;
}

ChartAxis RadiusAxis(const RunResults& results) {
  return EndingAxis("radius (mm)", D(results.diameter / 2.0L));
}

ChartAxis SymmetricAxis(const std::string& label, double magnitude) {
  // Written as a negated test so that NaN is caught along with zero: a perfectly flat curve gets
  // an axis from -1 to 1 instead of an empty one.
  if (!(magnitude > 0.0)) magnitude = 1.0;
  return RoundAxis({label, -magnitude, magnitude, false});
}

ChartAxis AngleAxis(const RunResults& results) {
  // The last point is taken as the widest angle, so the far field must be in ascending order of
  // angle.
  const double last = results.farField.empty() ? 1.0 : D(results.farField.back().angleArcsec);
  return EndingAxis("angle from the axis (arcsec)", last);
}

// The hole and the stretches outside the measured zones.
void AddZoneSpans(Chart& chart, const RunResults& results) {
  // With a diameter of 200, a hole of 40 and zones from 30 to 90 mm, the hole covers 0 to 20 and
  // the extrapolated spans 20 to 30 and 90 to 100. The zones must be in ascending order of radius,
  // since the first and last are taken as the limits.
  const double b = D(results.hole / 2.0L);
  const double a = D(results.diameter / 2.0L);
  if (b > 0.0) chart.spans.push_back({0.0, b, "hole", kHoleColour});
  if (results.zones.empty()) return;
  const double first = D(results.zones.front().radius);
  const double last = D(results.zones.back().radius);
  const std::string label = "extrapolated (outside the zones)";
  if (first > b) chart.spans.push_back({b, first, label, kExtrapolatedColour});
  if (last < a) chart.spans.push_back({last, a, label, kExtrapolatedColour});
}

void AddZoneMarks(Chart& chart, const RunResults& results) {
  for (const ZoneResult& z : results.zones) chart.marks.push_back(D(z.radius));
  chart.marksLabel = "measured zone";
}

}  // namespace

Chart DeviationChart(const RunResults& results) {
  Chart chart;
  chart.id = "chart-deviation";
  // A target comes before the reference, so the title names the target if both flags are set.
  chart.title = results.againstTarget      ? "Deviation from the target conic"
                : results.againstReference ? "Deviation from the least-squares paraboloid"
                                           : "Deviation from the best-fit parabola";
  chart.x = RadiusAxis(results);
  AddZoneSpans(chart, results);
  AddZoneMarks(chart, results);

  // Without zones both limits are 0, so the points beyond the axis go to the dashed outer curve
  // and no stretch there is shown as measured.
  const double first = results.zones.empty() ? 0.0 : D(results.zones.front().radius);
  const double last = results.zones.empty() ? 0.0 : D(results.zones.back().radius);
  ChartSeries measured{ChartSeries::Kind::line, "surface deviation", kMirrorColour, {}, {}};
  ChartSeries inner{ChartSeries::Kind::dashedLine, "extrapolated", kMirrorColour, {}, {}};
  ChartSeries outer{ChartSeries::Kind::dashedLine, "", kMirrorColour, {}, {}};
  for (const ProfilePoint& p : results.profile) {
    const ChartPoint point{D(p.r), D(p.deviationNm)};
    // The limits belong to both sides: a profile point lying exactly on the first or last zone
    // goes into the dashed curve and the solid one.
    if (point.x <= first) inner.points.push_back(point);
    if (point.x >= last) outer.points.push_back(point);
    if (point.x >= first && point.x <= last) measured.points.push_back(point);
  }
  // The measured stretch runs from zone to zone exactly, joined to the dashed ends.
  if (!results.zones.empty()) {
    // Zones need not fall on profile points. With points at 32 and 33 mm and the first zone at
    // 32.5, the solid curve would start at 33 and the dashed one end at 32, leaving a gap. The
    // deviation at the zone itself closes it, put at the end of each list where the radii stay in
    // ascending order.
    const ChartPoint a{first, D(DeviationAt(results, results.zones.front().radius))};
    const ChartPoint b{last, D(DeviationAt(results, results.zones.back().radius))};
    measured.points.insert(measured.points.begin(), a);
    measured.points.push_back(b);
    inner.points.push_back(a);
    outer.points.insert(outer.points.begin(), b);
  }
  // The range is taken while the series still hold their points; they are moved into the chart
  // further down and must not be read after that.
  double magnitude = std::max(
      {MaxMagnitude(measured.points), MaxMagnitude(inner.points), MaxMagnitude(outer.points)});
  if (results.confidence && !results.confidence->bandLowNm.empty()) {
    ChartSeries band{ChartSeries::Kind::band, "80 % band", kBandColour, {}, {}};
    const ConfidenceFigures& c = *results.confidence;
    for (std::size_t i = 0;
         i < results.profile.size() && i < c.bandLowNm.size() && i < c.bandHighNm.size(); ++i) {
      // The band keeps its lower edge in the points and its upper edge in a parallel list, so both
      // must grow together, one entry each per radius. The range is widened by both edges, as the
      // band can reach further than the curve.
      band.points.push_back({D(results.profile[i].r), D(c.bandLowNm[i])});
      band.upper.push_back(D(c.bandHighNm[i]));
      magnitude =
          std::max({magnitude, std::fabs(D(c.bandLowNm[i])), std::fabs(D(c.bandHighNm[i]))});
    }
    // The band goes in ahead of the curves because later series are drawn over earlier ones; added
    // last, it would cover them.
    chart.series.push_back(std::move(band));
  }
  ChartSeries zones{ChartSeries::Kind::points, "", kMirrorColour, {}, {}};
  for (const ZoneResult& z : results.zones) {
    zones.points.push_back({D(z.radius), D(DeviationAt(results, z.radius))});
  }
  chart.y = SymmetricAxis("surface deviation (nm)", magnitude * 1.1);
  chart.series.push_back(std::move(measured));
  chart.series.push_back(std::move(inner));
  chart.series.push_back(std::move(outer));
  chart.series.push_back(std::move(zones));
  return chart;
}

Chart ReadingChart(const RunResults& results) {
  Chart chart;
  chart.id = "chart-readings";
  chart.title = results.againstTarget ? "Zone readings against the target's"
                                      : "Zone readings against the paraboloid's";
  chart.x = RadiusAxis(results);
  AddZoneSpans(chart, results);

  ChartSeries fitted{ChartSeries::Kind::line, "fitted readings", kMirrorColour, {}, {}};
  ChartSeries upper{
      ChartSeries::Kind::dashedLine, "tolerance |λf/ρ| = 1", kToleranceColour, {}, {}};
  ChartSeries lower{ChartSeries::Kind::dashedLine, "", kToleranceColour, {}, {}};
  // The knife-edge reading follows the zone's slope: one Airy radius in the
  // focal plane is k rho R / y of reading. Caustic readings follow the
  // curvature and have no such envelope.
  const bool envelope = results.testKind == TestKind::foucault;
  // A moving source halves the reading's tolerance against any other source mode. With k = 1, an
  // Airy radius of 0.005 mm and a curvature radius of 2000 mm, the scale is 10 mm², which gives
  // ±0.2 mm at a radius of 50 mm and ±0.1 mm at 100 mm.
  const ExtReal k = results.sourceMode == SourceMode::moving ? 1.0L : 2.0L;
  const ExtReal toleranceScale = k * results.figures.airyRadiusMm * results.figures.curvatureRadius;
  for (const ProfilePoint& p : results.profile) {
    // Points without readings are left out of both the fitted curve and the envelope, so the
    // envelope covers the same radii as the curve.
    if (!p.hasReadings) continue;
    fitted.points.push_back({D(p.r), D(p.axialDifference)});
    if (!envelope) continue;
    const double t = D(toleranceScale / p.r);
    upper.points.push_back({D(p.r), t});
    lower.points.push_back({D(p.r), -t});
  }
  ChartSeries measured{ChartSeries::Kind::points, "measured − expected", kMirrorColour, {}, {}};
  for (const ZoneResult& z : results.zones) {
    measured.points.push_back({D(z.radius), D(z.axial - z.expectedAxial)});
  }
  // The envelope grows without bound towards the axis: the range follows the
  // readings and the envelope at the edge.
  const double edgeTolerance = envelope ? D(toleranceScale / (results.diameter / 2.0L)) : 0.0;
  // With 0.1 mm of tolerance at the edge and readings up to 0.15 mm, the range is 0.15 times 1.25,
  // about 0.19 mm before rounding. An envelope of 10 mm² over the radius then passes out of range
  // inside about 53 mm, while its outer part stays in view.
  const double magnitude =
      std::max({MaxMagnitude(fitted.points), MaxMagnitude(measured.points), edgeTolerance});
  chart.y = SymmetricAxis(
      results.againstTarget ? "axial reading − target's (mm)" : "axial reading − paraboloid's (mm)",
      magnitude * 1.25);
  // For other tests the two envelope series are empty and are kept out of the chart altogether.
  if (envelope) {
    chart.series.push_back(std::move(upper));
    chart.series.push_back(std::move(lower));
  }
  chart.series.push_back(std::move(fitted));
  chart.series.push_back(std::move(measured));
  return chart;
}

Chart AberrationChart(const RunResults& results) {
  Chart chart;
  chart.id = "chart-aberration";
  chart.title = results.againstTarget
                    ? "Transverse aberration over the Airy radius against the target, λf/ρ"
                    : "Transverse aberration over the Airy radius, λf/ρ";
  chart.x = RadiusAxis(results);
  AddZoneSpans(chart, results);
  ChartSeries curve{ChartSeries::Kind::line, "from the 1 mm profile", kMirrorColour, {}, {}};
  for (const ProfilePoint& p : results.profile) {
    curve.points.push_back({D(p.r), D(p.lambdaFOverRho)});
  }
  ChartSeries zones{ChartSeries::Kind::points, "zones", kMirrorColour, {}, {}};
  for (const ZoneResult& z : results.zones)
    zones.points.push_back({D(z.radius), D(z.lambdaFOverRho)});
  const double a = D(results.diameter / 2.0L);
  // The limit is the same at every radius, so two points from the axis to the edge are enough for
  // each line.
  ChartSeries plus{
      ChartSeries::Kind::dashedLine, "limit ±1", kToleranceColour, {{0.0, 1.0}, {a, 1.0}}, {}};
  ChartSeries minus{
      ChartSeries::Kind::dashedLine, "", kToleranceColour, {{0.0, -1.0}, {a, -1.0}}, {}};
  // The 1.0 keeps the limit lines in view for a good mirror: if the largest value is 0.3, the
  // range is still 1.15 before rounding and shows how far below the limit the curve lies.
  const double magnitude = std::max({MaxMagnitude(curve.points), MaxMagnitude(zones.points), 1.0});
  chart.y = SymmetricAxis("λf/ρ", magnitude * 1.15);
  chart.series.push_back(std::move(plus));
  chart.series.push_back(std::move(minus));
  chart.series.push_back(std::move(curve));
  chart.series.push_back(std::move(zones));
  return chart;
}

// The perfect pattern's name: annular only where there is a hole.
std::string PerfectApertureLabel(const RunResults& results) {
  return results.hole > 0.0L ? "perfect annular aperture" : "perfect aperture";
}

Chart FarFieldChart(const RunResults& results) {
  Chart chart;
  chart.id = "chart-far-field";
  chart.title = "Star image: relative intensity";
  chart.x = AngleAxis(results);
  ChartSeries mirror{ChartSeries::Kind::line, "mirror", kMirrorColour, {}, {}};
  ChartSeries perfect{
      ChartSeries::Kind::dashedLine, PerfectApertureLabel(results), kPerfectColour, {}, {}};
  // Starts at the top of the axis and can only go down, so an empty far field still gives a valid
  // range.
  double lowest = 1.0;
  for (const FarFieldPoint& p : results.farField) {
    // The magnitudes here grow with brightness, against the usual astronomical sign: 0 is the
    // perfect peak with intensity 1, and -5 gives 0.01.
    const double psf = std::pow(10.0, D(p.psfMag) / 2.5);
    const double airy = std::pow(10.0, D(p.airyMag) / 2.5);
    mirror.points.push_back({D(p.angleArcsec), psf});
    perfect.points.push_back({D(p.angleArcsec), airy});
    // An intensity of zero has no place on a logarithmic axis, so it does not count towards the
    // lowest value; nor does NaN, which fails the same test.
    lowest = std::min({lowest, psf > 0.0 ? psf : lowest, airy > 0.0 ? airy : lowest});
  }
  // Five decades show the rings; deeper minima are clipped.
  chart.y = RoundAxis({"relative intensity (perfect peak = 1)", std::max(lowest, 1e-5), 1.0, true});
  // The perfect pattern dashed over the mirror's, so a mirror close to
  // perfect still shows both.
  chart.series.push_back(std::move(mirror));
  chart.series.push_back(std::move(perfect));
  return chart;
}

Chart EncircledEnergyChart(const RunResults& results) {
  Chart chart;
  chart.id = "chart-encircled-energy";
  chart.title = "Encircled energy";
  chart.x = AngleAxis(results);
  ChartSeries mirror{ChartSeries::Kind::line, "mirror", kMirrorColour, {}, {}};
  ChartSeries perfect{
      ChartSeries::Kind::dashedLine, PerfectApertureLabel(results), kPerfectColour, {}, {}};
  for (const FarFieldPoint& p : results.farField) {
    // The energies are fractions of the light and the axis is in percent, so 0.838 is plotted as
    // 83.8.
    mirror.points.push_back({D(p.angleArcsec), D(p.mirrorEnergy * 100.0L)});
    perfect.points.push_back({D(p.angleArcsec), D(p.perfectEnergy * 100.0L)});
  }
  // The range is fixed and not taken from the data, so the charts of different mirrors can be
  // compared by eye.
  chart.y = RoundAxis({"light within the angle (%)", 0.0, 100.0, false});
  // The perfect pattern dashed over the mirror's, so a mirror close to
  // perfect still shows both.
  chart.series.push_back(std::move(mirror));
  chart.series.push_back(std::move(perfect));
  return chart;
}

// The results record of a run, gathered from the reduction record and the rows
// the evaluations produced.
#include "output/run_results.h"

#include <utility>

#include "optics/encircled_energy.h"
#include "optics/parabola_readings.h"
#include "optics/strehl_ratio.h"
#include "output/mtf_results.h"

namespace {

// Turns the reduction record and the evaluations' rows into one results record in output units,
// lengths staying in millimetres while errors become nanometres and waves. CollectRunResults
// builds the figures first, because their Airy radius scales the ray displacements of the zones
// and the profile, and both draw on one shared set of deviation slopes. AttachConfidence and
// AttachSets add to a record built that way: the first samples its band at the profile's radii,
// the second appends readings to the existing zones.
constexpr ExtReal kNanometresPerMm = 1000000.0L;
// Divisor for surface errors given in waves: reflection doubles a surface error in the wavefront,
// so half a wave of surface counts as one wave. A peak-to-valley of 0.0001375 mm gives 0.5.
constexpr ExtReal kHalfWaveMm = 0.000275L;

// 1 for a source moving with the knife-edge, 2 for a fixed source.
ExtReal SourceFactor(const ReductionState& state) {
  // With a fixed source the knife-edge travels twice as far for the same zone, so its axial
  // tolerance doubles too.
  return state.sourceMode == SourceMode::moving ? 1.0L : 2.0L;
}

Figures CollectFigures(const ReductionState& state) {
  Figures f;
  const ExtReal diameter = 2.0L * state.outerRadius;
  const ExtReal pv = state.errorMax - state.errorMin;
  f.focalLength = state.focalLength;
  f.fRatio = state.focalLength / diameter;
  f.curvatureRadius = state.curvatureRadius;
  f.conicRadius = state.conicR;
  f.conicConstant = state.conicB;
  f.pvNm = pv * kNanometresPerMm;
  f.rmsNm = state.rmsDeviation * kNanometresPerMm;
  f.pvWaves = pv / kHalfWaveMm;
  f.rmsWaves = state.rmsDeviation / kHalfWaveMm;
  f.strehl = StrehlRatio(state);
  // Radius of the first dark ring in the focal plane, in mm; CollectRunResults hands it on as rho.
  f.airyRadiusMm = 1.22L * kWavelengthMm * state.focalLength / diameter;
  return f;
}

// The slope of the deviation (mm per mm) at every grid sample: central
// differences inside, one-sided at the two ends.
std::vector<ExtReal> DeviationSlopes(const ReductionState& state) {
  const int last = state.profileLast;
  std::vector<ExtReal> slope(std::size_t(last) + 1, 0.0L);
  for (int i = 0; i <= last; ++i) {
    const int lo = i > 0 ? i - 1 : i;
    const int hi = i < last ? i + 1 : i;
    // A grid of one sample has no neighbour on either side; its slope stays 0 instead of becoming
    // 0/0.
    if (hi == lo) continue;
    slope[std::size_t(i)] = (state.surfaceError[hi] - state.surfaceError[lo]) /
                            (state.profileR[hi] - state.profileR[lo]);
  }
  return slope;
}

// The slope at radius r, linear between the grid samples.
ExtReal SlopeAt(const ReductionState& state, const std::vector<ExtReal>& slope, ExtReal r) {
  const int last = state.profileLast;
  // Radii at or inside the first sample take its slope, so the loop can start at 1 and i - 1 is a
  // valid index.
  if (r <= state.profileR[0]) return slope.front();
  for (int i = 1; i <= last; ++i) {
    if (r <= state.profileR[i]) {
      // With slopes 2e-6 at r = 10 and 4e-6 at r = 20, r = 15 gives t = 0.5 and a slope of 3e-6.
      const ExtReal t = (r - state.profileR[i - 1]) / (state.profileR[i] - state.profileR[i - 1]);
      const ExtReal a = slope[std::size_t(i - 1)];
      return a + t * (slope[std::size_t(i)] - a);
    }
  }
  return slope.back();
}

std::vector<ZoneResult> CollectZones(const ReductionState& state, const std::vector<ExtReal>& slope,
                                     ExtReal rho) {
  std::vector<ZoneResult> zones;
  const ExtReal R = state.curvatureRadius;
  // A surface slope turns the reflected ray by twice its angle; times the focal length that is the
  // ray's displacement in the focal plane, here in Airy radii. With f = 1200 and rho = 0.006 the
  // factor is 400000, so a slope of 1e-6 lands 0.4 Airy radii off.
  const ExtReal toFocalPlane = 2.0L * state.focalLength / rho;
  for (int i = 1; i <= state.zoneCount; ++i) {
    ZoneResult z;
    const ExtReal y = state.zoneRadius[i];
    const ExtReal hp = state.parabolaC2 * (y * y) + state.parabolaC0;
    // The derivative of hp with respect to y, the parabola's slope at the zone.
    const ExtReal m = 2.0L * state.parabolaC2 * y;
    const ParabolaReading expected = ParabolaReadings(state, y, hp, m);
    z.radius = y;
    z.axial = state.capX[i];
    z.lateral = state.capY[i];
    z.expectedAxial = expected.pCapX + R;
    z.expectedLateral = expected.pCapY;
    z.lambdaFOverRho = toFocalPlane * SlopeAt(state, slope, y);
    // An axial shift d moves the ray of zone y sideways by about d * y / R, so the tolerance is
    // the shift worth one Airy radius and tightens towards the edge. For rho = 0.006, R = 2400 and
    // y = 60 it is 0.24 mm with a moving source, 0.48 mm with a fixed one.
    if (state.testKind == TestKind::foucault) z.axialTolerance = SourceFactor(state) * rho * R / y;
    zones.push_back(std::move(z));
  }
  return zones;
}

std::vector<ProfilePoint> CollectProfile(const ReductionState& state,
                                         const std::vector<SurfaceRow>& rows,
                                         const std::vector<ExtReal>& slope, ExtReal rho) {
  std::vector<ProfilePoint> profile;
  const ExtReal toFocalPlane = 2.0L * state.focalLength / rho;
  // Advances separately from i, since a sample on the axis consumes no row: for radii 0, 1, 2 the
  // first row belongs to radius 1. The rows must therefore come in grid order.
  std::size_t row = 0;
  for (int i = 0; i <= state.profileLast; ++i) {
    ProfilePoint p;
    p.r = state.profileR[i];
    p.z = state.profileZ[i];
    p.deviationNm = state.surfaceError[i] * kNanometresPerMm;
    p.lambdaFOverRho = toFocalPlane * slope[std::size_t(i)];
    // The axis gives no surface row: its fitted readings are not formed.
    if (p.r != 0.0L && row < rows.size()) {
      const SurfaceRow& s = rows[row++];
      p.hasReadings = true;
      p.axialDifference = s.fitX - s.pCapX;
    }
    profile.push_back(p);
  }
  return profile;
}

std::vector<FarFieldPoint> CollectFarField(const ReductionState& state,
                                           const std::vector<FarFieldRow>& rows) {
  NumericsWorkspace ws;
  const std::vector<ExtReal> perfect = PerfectEncircledEnergy(state, ws);
  std::vector<FarFieldPoint> points;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    FarFieldPoint p;
    p.angleArcsec = rows[j].ang;
    p.airyMag = rows[j].airy;
    p.psfMag = rows[j].psf;
    p.eerPercent = rows[j].eer;
    // Angles beyond the perfect curve get 0, which makes the mirror's energy 0 as well.
    p.perfectEnergy = j < perfect.size() ? perfect[j] : 0.0L;
    // The ratio is a percentage of the perfect mirror's energy: 0.8 at 90 percent gives 0.72.
    p.mirrorEnergy = p.perfectEnergy * (p.eerPercent / 100.0L);
    points.push_back(p);
  }
  return points;
}

}  // namespace

const char* TestKey(TestKind kind) {
  switch (kind) {
    case TestKind::caustic:
      return "caustic";
    case TestKind::poorMan:
      return "poorman";
    case TestKind::foucault:
      break;
  }
  return "foucault";
}

// Interpolates the collected profile linearly, in nanometres; radii beyond either end take the end
// value, and an empty profile gives 0.
ExtReal DeviationAt(const RunResults& results, ExtReal r) {
  const std::vector<ProfilePoint>& p = results.profile;
  if (p.empty()) return 0.0L;
  if (r <= p.front().r) return p.front().deviationNm;
  for (std::size_t i = 1; i < p.size(); ++i) {
    if (r <= p[i].r) {
      const ExtReal t = (r - p[i - 1].r) / (p[i].r - p[i - 1].r);
      return p[i - 1].deviationNm + t * (p[i].deviationNm - p[i - 1].deviationNm);
    }
  }
  return p.back().deviationNm;
}

RunResults CollectRunResults(const ReductionState& state, const std::vector<SurfaceRow>& rows,
                             const std::vector<FarFieldRow>& farFieldRows, RunInfo run) {
  RunResults results;
  results.run = std::move(run);
  results.title = state.title;
  results.testKind = state.testKind;
  results.sourceMode = state.sourceMode;
  results.sourceDistance = state.sourceDistance;
  results.diameter = 2.0L * state.outerRadius;
  results.hole = 2.0L * state.innerRadius;
  results.figures = CollectFigures(state);
  const std::vector<ExtReal> slope = DeviationSlopes(state);
  results.zones = CollectZones(state, slope, results.figures.airyRadiusMm);
  results.profile = CollectProfile(state, rows, slope, results.figures.airyRadiusMm);
  results.farField = CollectFarField(state, farFieldRows);
  AttachMtf(results, state);
  return results;
}

namespace {

// Keeps low below high only for a positive scale, as all the factors used here are.
Interval Scaled(const FigureSpread& f, ExtReal scale) {
  return {f.median * scale, f.low80 * scale, f.high80 * scale, f.low95 * scale, f.high95 * scale};
}

// The band value at r, linear between the statement's grid points.
ExtReal BandAt(const std::vector<ExtReal>& radius, const std::vector<ExtReal>& value, ExtReal r) {
  // An empty grid, or a band whose length differs from the grid's, reads as 0.
  if (radius.empty() || value.size() != radius.size()) return 0.0L;
  if (r <= radius.front()) return value.front();
  for (std::size_t i = 1; i < radius.size(); ++i) {
    if (r <= radius[i]) {
      const ExtReal t = (r - radius[i - 1]) / (radius[i] - radius[i - 1]);
      return value[i - 1] + t * (value[i] - value[i - 1]);
    }
  }
  return value.back();
}

}  // namespace

// Needs results.profile filled beforehand, because the band gets one entry per profile point.
void AttachConfidence(RunResults& results, const ConfidenceSummary& summary) {
  ConfidenceFigures c;
  c.focalLength = Scaled(summary.focalLength, 1.0L);
  // R = 2f, so the radius takes its spread from the focal length's, doubled.
  c.curvatureRadius = Scaled(summary.focalLength, 2.0L);
  c.conicRadius = Scaled(summary.vertexRadius, 1.0L);
  c.conicConstant = Scaled(summary.conicConstant, 1.0L);
  c.pvNm = Scaled(summary.peakToValley, kNanometresPerMm);
  c.rmsNm = Scaled(summary.rms, kNanometresPerMm);
  c.pvWaves = Scaled(summary.peakToValley, 1.0L / kHalfWaveMm);
  c.rmsWaves = Scaled(summary.rms, 1.0L / kHalfWaveMm);
  c.strehl = Scaled(summary.strehl, 1.0L);
  c.seed = summary.seed;
  c.trials = summary.trials;
  c.failedTrials = summary.failedTrials;
  c.strehlAtLeast08Percent = summary.strehlAtLeast08 * 100.0L;
  c.hasNoiseFloor = summary.hasNoiseFloor;
  // Without a noise floor these fields keep their defaults; hasNoiseFloor tells a reader whether
  // they count.
  if (summary.hasNoiseFloor) {
    c.noiseFloorPvNm = summary.noiseFloorPeakToValley * kNanometresPerMm;
    c.noiseFloorRmsNm = summary.noiseFloorRms * kNanometresPerMm;
    c.noiseReachesRmsPercent = summary.noiseReachesRms * 100.0L;
    c.withinNoiseFloor = WithinNoiseFloor(summary);
  }
  c.axial = summary.axial;
  c.hasLateral = summary.hasLateral;
  if (summary.hasLateral) c.lateral = summary.lateral;
  if (!summary.bandRadius.empty()) {
    // Resampling at the profile's own radii keeps bandLowNm[i] and bandHighNm[i] in step with
    // profile[i].
    for (const ProfilePoint& p : results.profile) {
      c.bandLowNm.push_back(BandAt(summary.bandRadius, summary.bandLow, p.r) * kNanometresPerMm);
      c.bandHighNm.push_back(BandAt(summary.bandRadius, summary.bandHigh, p.r) * kNanometresPerMm);
    }
  }
  results.confidence = std::move(c);
}

// Needs results.zones filled beforehand. It appends to the record, so a second call would list the
// sets twice.
void AttachSets(RunResults& results, const ReadingSets& sets,
                const std::vector<SetFigures>& figures) {
  // A single set has nothing to be compared with, so neither labels nor figures are added.
  if (sets.sets.size() < 2) return;
  for (int s = 1; s <= sets.sets.size(); ++s) {
    const ReadingSet& set = sets.sets[s];
    results.setLabels.push_back(set.label);
    for (std::size_t z = 0; z < results.zones.size(); ++z) {
      // Sets and their readings count from 1, results.zones from 0.
      const int zone = int(z) + 1;
      if (zone <= set.capX.size()) results.zones[z].setAxial.push_back(set.capX[zone]);
    }
  }
  for (const SetFigures& f : figures) {
    SetResult r;
    r.label = f.label;
    // A set that was not reduced is still listed; this flag marks it.
    r.reduced = f.reduced;
    r.focalLength = f.focalLength;
    r.conicConstant = f.conicB;
    r.pvWaves = f.peakToValley / kHalfWaveMm;
    r.rmsWaves = f.rmsDeviation / kHalfWaveMm;
    r.strehl = f.strehlRatio;
    results.sets.push_back(r);
  }
}

// The results record of a run, gathered from the reduction record and the rows
// the evaluations produced.
#include "results/run_results.h"

#include <utility>

#include "model/optical_units.h"
#include "numerics/linear_interpolation.h"
#include "optics/encircled_energy.h"
#include "optics/strehl_ratio.h"
#include "optics/surface_evaluation.h"
#include "results/mtf_results.h"

namespace {

// Turns a finished reduction and one surface evaluation into the plain RunResults record,
// converting millimetres into nanometres and waves on the way. ResultsAgainst runs the collectors
// in this namespace, each filling one part, and CollectRunResults calls it with the parabola as
// reference. AttachConfidence and AttachSets then add to a record that already exists: they walk
// its profile and zones, so they have to come after those are filled.
Figures CollectFigures(const ReductionState& state, const SurfaceEvaluation& against) {
  Figures f;
  const ExtReal diameter = 2.0L * state.outerRadius;
  const ExtReal pv = against.errorMax - against.errorMin;
  f.focalLength = state.focalLength;
  f.fRatio = state.focalLength / diameter;
  f.curvatureRadius = state.curvatureRadius;
  f.conicRadius = state.conicR;
  f.conicConstant = state.conicB;
  f.pvNm = pv * kNanometresPerMm;
  f.rmsNm = against.rms * kNanometresPerMm;
  // A surface error counts twice in the reflected wavefront, so dividing by half a wave gives
  // waves of wavefront: 55 nm of surface over 275 nm is 0.2 wave.
  f.pvWaves = pv / kHalfWaveMm;
  f.rmsWaves = against.rms / kHalfWaveMm;
  f.strehl = StrehlRatio(state, against);
  f.airyRadiusMm = AiryRadius(state);
  return f;
}

std::vector<ZoneResult> CollectZones(const ReductionState& state,
                                     const SurfaceEvaluation& against) {
  std::vector<ZoneResult> zones;
  // The record counts zones from 1 and the evaluation's list from 0, hence the i - 1 below. The
  // loop ends at the shorter of the two, so neither is read past its end.
  for (int i = 1; i <= state.zoneCount && i <= int(against.zones.size()); ++i) {
    const ZoneAberration& aberration = against.zones[std::size_t(i - 1)];
    ZoneResult z;
    z.radius = aberration.radius;
    z.axial = state.capX[i];
    z.lateral = state.capY[i];
    z.expectedAxial = aberration.expectedAxial;
    z.expectedLateral = aberration.expectedLateral;
    z.lambdaFOverRho = aberration.lambdaFOverRho;
    z.axialTolerance = aberration.axialTolerance;
    zones.push_back(std::move(z));
  }
  return zones;
}

std::vector<ProfilePoint> CollectProfile(const ReductionState& state, const Profile& profile,
                                         const SurfaceEvaluation& against,
                                         const std::vector<SurfaceRow>& rows, ExtReal rho) {
  std::vector<ProfilePoint> points;
  // Twice the focal length turns a surface slope into a transverse shift at the focus, and
  // dividing by rho expresses it in Airy radii. The caller must pass a rho other than zero.
  const ExtReal toFocalPlane = 2.0L * state.focalLength / rho;
  std::size_t row = 0;
  for (int i = 0; i <= state.profileLast; ++i) {
    ProfilePoint p;
    p.r = state.profileR[i];
    p.z = profile.profileZ[i];
    p.deviationNm = against.surfaceError[i] * kNanometresPerMm;
    // The minus sign makes a falling deviation positive. With f = 1000 mm, rho = 0.005 mm and a
    // slope of -0.000001, the factor is 400000 and the result 0.4.
    p.lambdaFOverRho = -toFocalPlane * against.slopes[std::size_t(i)];
    // The axis gives no surface row: its fitted readings are not formed.
    if (p.r != 0.0L && row < rows.size()) {
      // The row index advances only on samples off the axis, so for radii 0, 1, 2 the first row
      // belongs to radius 1 and the second to radius 2. Rows must therefore arrive in grid order,
      // without gaps. Once they run out, the remaining samples keep hasReadings false.
      const SurfaceRow& s = rows[row++];
      p.hasReadings = true;
      p.axialDifference = s.fitX - s.pCapX;
    }
    points.push_back(p);
  }
  return points;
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
    // A row beyond the end of the perfect curve gets zero energy, and so does the mirror below.
    // Otherwise a perfect share of 0.80 with a ratio of 95 % gives the mirror 0.76.
    p.perfectEnergy = j < perfect.size() ? perfect[j] : 0.0L;
    p.mirrorEnergy = p.perfectEnergy * (p.eerPercent / 100.0L);
    points.push_back(p);
  }
  return points;
}

}  // namespace

ExtReal DeviationAt(const RunResults& results, ExtReal r) {
  const std::vector<ProfilePoint>& p = results.profile;
  // Without samples there is nothing to interpolate between, so the answer is zero before LinearAt
  // is called.
  if (p.empty()) return 0.0L;
  return LinearAt(
      p.size(), [&](std::size_t i) { return p[i].r; },
      [&](std::size_t i) { return p[i].deviationNm; }, r);
}

RunResults ResultsAgainst(const ReductionState& state, const Profile& profile,
                          const SurfaceEvaluation& against, const std::vector<SurfaceRow>& rows,
                          RunInfo run) {
  RunResults results;
  results.run = std::move(run);
  results.title = state.title;
  results.testKind = state.testKind;
  results.sourceMode = state.sourceMode;
  results.sourceDistance = state.sourceDistance;
  results.diameter = 2.0L * state.outerRadius;
  results.hole = 2.0L * state.innerRadius;
  results.figures = CollectFigures(state, against);
  results.zones = CollectZones(state, against);
  // The Airy radius is read from the figures, so they must be collected before the profile.
  results.profile = CollectProfile(state, profile, against, rows, results.figures.airyRadiusMm);
  results.farField = CollectFarField(state, against.farField);
  RunMtf mtf = MtfAgainst(profile, against);
  // Only the curve is moved out of mtf, so the two contrast losses can still be read from it
  // afterwards.
  results.mtf = std::move(mtf.curve);
  results.contrastLoss02 = mtf.contrastLoss02;
  results.contrastLoss05 = mtf.contrastLoss05;
  return results;
}

RunResults CollectRunResults(const ReductionState& state, const std::vector<SurfaceRow>& rows,
                             const std::vector<FarFieldRow>& farFieldRows, RunInfo run) {
  // The record is passed twice: once for the set-up and fit figures, once as the profile whose
  // heights are shown.
  return ResultsAgainst(state, state, ParabolaEvaluation(state, farFieldRows), rows,
                        std::move(run));
}

namespace {

// Multiplies the measured value, the median and all four bounds alike. The scale must be positive,
// since a negative one would put the low bounds above the high ones.
FigureSpread Scaled(const FigureSpread& f, ExtReal scale) {
  return {f.measured * scale, f.median * scale, f.low80 * scale,
          f.high80 * scale,   f.low95 * scale,  f.high95 * scale};
}

// The band value at r, linear between the statement's grid points.
ExtReal BandAt(const std::vector<ExtReal>& radius, const std::vector<ExtReal>& value, ExtReal r) {
  // Values that do not match the radii one to one give zero instead of being read out of range.
  if (radius.empty() || value.size() != radius.size()) return 0.0L;
  return LinearAt(
      radius.size(), [&](std::size_t i) { return radius[i]; },
      [&](std::size_t i) { return value[i]; }, r);
}

}  // namespace

void AttachConfidence(RunResults& results, const ConfidenceSummary& summary) {
  ConfidenceFigures c;
  c.focalLength = Scaled(summary.focalLength, 1.0L);
  c.curvatureRadius = Scaled(summary.focalLength, 2.0L);
  c.conicRadius = Scaled(summary.vertexRadius, 1.0L);
  c.conicConstant = Scaled(summary.conicConstant, 1.0L);
  c.pvNm = Scaled(summary.peakToValley, kNanometresPerMm);
  c.rmsNm = Scaled(summary.rms, kNanometresPerMm);
  c.pvWaves = Scaled(summary.peakToValley, 1.0L / kHalfWaveMm);
  c.rmsWaves = Scaled(summary.rms, 1.0L / kHalfWaveMm);
  c.strehl = Scaled(summary.strehl, 1.0L);
  c.contrastLoss02 = Scaled(summary.contrastLoss02, 1.0L);
  c.contrastLoss05 = Scaled(summary.contrastLoss05, 1.0L);
  c.seed = summary.seed;
  c.trials = summary.trials;
  c.failedTrials = summary.failedTrials;
  c.strehlAtLeast08Percent = summary.strehlAtLeast08 * 100.0L;
  c.hasNoiseFloor = summary.hasNoiseFloor;
  // Without a noise floor these fields keep their defaults, so readers must check hasNoiseFloor
  // before taking a zero as a result.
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
    // One bound is added per profile point, which keeps the bands index for index with
    // results.profile. A later change to the profile's length would break that pairing.
    for (const ProfilePoint& p : results.profile) {
      c.bandLowNm.push_back(BandAt(summary.bandRadius, summary.bandLow, p.r) * kNanometresPerMm);
      c.bandHighNm.push_back(BandAt(summary.bandRadius, summary.bandHigh, p.r) * kNanometresPerMm);
    }
  }
  c.hasQuoted = summary.hasQuoted;
  if (summary.hasQuoted) {
    c.quotedPvNm = Scaled(summary.quotedPeakToValley, kNanometresPerMm);
    c.quotedRmsNm = Scaled(summary.quotedRms, kNanometresPerMm);
    c.quotedStrehl = Scaled(summary.quotedStrehl, 1.0L);
    c.quotedConicConstant = Scaled(summary.quotedConicConstant, 1.0L);
    // The quoted band has no radii of its own and is read on those of the classic band. If its low
    // bounds differ from them in number, both quoted bands stay empty.
    if (summary.quotedBandLow.size() == summary.bandRadius.size()) {
      for (const ProfilePoint& p : results.profile) {
        c.quotedBandLowNm.push_back(BandAt(summary.bandRadius, summary.quotedBandLow, p.r) *
                                    kNanometresPerMm);
        c.quotedBandHighNm.push_back(BandAt(summary.bandRadius, summary.quotedBandHigh, p.r) *
                                     kNanometresPerMm);
      }
    }
  }
  results.confidence = std::move(c);
}

void AttachSets(RunResults& results, const ReadingSets& sets,
                const std::vector<SetFigures>& figures) {
  // With one set there is nothing to compare, so labels, zones and sets stay untouched. Beyond
  // this point everything is appended, so a second call on the same record would double the
  // entries.
  if (sets.sets.size() < 2) return;
  for (int s = 1; s <= sets.sets.size(); ++s) {
    const ReadingSet& set = sets.sets[s];
    results.setLabels.push_back(set.label);
    for (std::size_t z = 0; z < results.zones.size(); ++z) {
      // Zones are numbered from 1 in a reading set and from 0 in the results, so results.zones[0]
      // takes capX[1].
      const int zone = int(z) + 1;
      if (zone <= set.capX.size()) results.zones[z].setAxial.push_back(set.capX[zone]);
    }
  }
  for (const SetFigures& f : figures) {
    SetResult r;
    r.label = f.label;
    // Sets that did not reduce are listed too, and this flag tells readers whether the figures
    // beside it count.
    r.reduced = f.reduced;
    r.focalLength = f.focalLength;
    r.conicConstant = f.conicB;
    r.pvWaves = f.peakToValley / kHalfWaveMm;
    r.rmsWaves = f.rmsDeviation / kHalfWaveMm;
    r.strehl = f.strehlRatio;
    results.sets.push_back(r);
  }
}

// Gathering the target conic's results beside the run's, and the view of the
// run against the target.
#include "results/target_results.h"

#include "model/optical_units.h"
#include "optics/parabola_readings.h"

namespace {

// The profile's axial difference against the target: the run's difference
// between the fitted reading and the parabola's, plus the parabola's reading
// minus the target's, at each sample that carries readings.
void ShiftAxialDifferences(const ReductionState& state, const ConicProfile& conic,
                           const std::vector<ProfilePoint>& run, std::vector<ProfilePoint>& view) {
  for (std::size_t i = 0; i < view.size() && i < run.size(); ++i) {
    const ExtReal y = run[i].r;
    view[i].hasReadings = run[i].hasReadings;
    if (!run[i].hasReadings) continue;
    const ExtReal hp = state.parabolaC2 * (y * y) + state.parabolaC0;
    const ExtReal m = 2.0L * state.parabolaC2 * y;
    const ExtReal R = state.curvatureRadius;
    const ExtReal parabola = ParabolaReadings(state, R, y, hp, m).pCapX + R;
    const ExtReal target = ExpectedReadings(state, conic, y).capX;
    view[i].axialDifference = run[i].axialDifference + (parabola - target);
  }
}

}  // namespace

void AttachTarget(RunResults& results, const ReductionState& state, const TargetEvaluation& target,
                  const TargetCorrection& correction) {
  const RunResults view = ResultsAgainst(state, target.profile, target, {}, results.run);
  TargetResults t;
  t.conicConstant = target.conicConstant;
  t.vertexRadius = target.fit.conic.vertexRadius;
  t.fittedConicConstant = correction.bestFit.conic.conicConstant;
  t.spherical = correction.sphericalTarget;
  t.correctionPercent = correction.correctionPercent;
  t.departureNm = correction.departure * kNanometresPerMm;
  t.conicTolerance = correction.conicTolerance;
  t.verdict = VerdictName(correction.verdict);
  t.figures = view.figures;
  for (const ZoneAgainstTarget& zone : correction.zones) {
    t.zones.push_back({zone.radius, zone.expected.capX, zone.expected.capY,
                       zone.height * kNanometresPerMm, zone.correctionPercent});
  }
  for (const int j : correction.highestZones) t.highestZones.push_back(std::size_t(j));
  t.zoneView = view.zones;
  for (std::size_t j = 0; j < t.zoneView.size() && j < results.zones.size(); ++j) {
    t.zoneView[j].setAxial = results.zones[j].setAxial;
  }
  t.profile = view.profile;
  ShiftAxialDifferences(state, target.fit.conic, results.profile, t.profile);
  t.farField = view.farField;
  t.mtf = view.mtf;
  t.contrastLoss02 = view.contrastLoss02;
  t.contrastLoss05 = view.contrastLoss05;
  results.target = std::move(t);
}

RunResults TargetView(const RunResults& results) {
  if (!results.target) return results;
  RunResults view = results;
  const TargetResults& t = *results.target;
  view.figures.pvNm = t.figures.pvNm;
  view.figures.rmsNm = t.figures.rmsNm;
  view.figures.pvWaves = t.figures.pvWaves;
  view.figures.rmsWaves = t.figures.rmsWaves;
  view.figures.strehl = t.figures.strehl;
  view.zones = t.zoneView;
  view.profile = t.profile;
  view.farField = t.farField;
  view.mtf = t.mtf;
  view.contrastLoss02 = t.contrastLoss02;
  view.contrastLoss05 = t.contrastLoss05;
  view.images = t.images;
  // The confidence band and the contrast losses' intervals lie about the
  // parabola, not the target.
  if (view.confidence) {
    view.confidence->bandLowNm.clear();
    view.confidence->bandHighNm.clear();
  }
  view.againstTarget = true;
  return view;
}

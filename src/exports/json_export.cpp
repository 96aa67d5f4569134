// The JSON document, built with nlohmann::json in the order of the
// documentation (ordered_json keeps the keys as inserted).
#include "exports/json_export.h"

#include <nlohmann/json.hpp>

#include "exports/json_astigmatism.h"
#include "exports/json_figures.h"
#include "results/verdicts.h"

namespace {

using Json = nlohmann::ordered_json;

// The JSON library holds its floating-point numbers as double, so values are rounded here, after
// any arithmetic in ExtReal. A NaN or an infinity passes through and is written by the library as
// null.
double D(ExtReal v) { return static_cast<double>(v); }

// Terms that were not given are left out here rather than written as null, so a reader must test
// for the key. The order of the assignments is the order of the keys in the document.
Json InputJson(const RunResults& r) {
  Json input;
  input["title"] = r.title;
  input["file"] = r.run.fileName;
  input["test"] = TestKey(r.testKind);
  input["source"] = SourceKey(r.sourceMode);
  if (r.sourceMode == SourceMode::fixed) input["source_distance_mm"] = D(r.sourceDistance);
  input["diameter_mm"] = D(r.diameter);
  input["hole_mm"] = D(r.hole);
  // An integer literal, so it is written as 550 with no decimal point, unlike the lengths around
  // it, which go through D.
  input["wavelength_nm"] = 550;
  Json zones = Json::array();
  for (const ZoneResult& z : r.zones) {
    Json zone{{"radius_mm", D(z.radius)}, {"axial_mm", D(z.axial)}, {"lateral_mm", D(z.lateral)}};
    // A zone without readings per set gets no set_axial_mm at all, not an empty array.
    if (!z.setAxial.empty()) {
      Json sets = Json::array();
      for (ExtReal v : z.setAxial) sets.push_back(D(v));
      zone["set_axial_mm"] = sets;
    }
    zones.push_back(zone);
  }
  input["zones"] = zones;
  if (!r.setLabels.empty()) input["sets"] = r.setLabels;
  // Adds its keys straight into input, so the place of this call puts them after the zones and
  // sets and before the session's terms.
  if (r.sheet) AddSheetTerms(*r.sheet, input);
  const SessionLog& log = r.run.session;
  if (!log.date.empty()) input["date"] = log.date;
  if (!log.work.empty()) input["work"] = log.work;
  // Tests that a value is present, not its size: a session of 0 minutes is still written.
  if (log.minutes) input["minutes"] = D(*log.minutes);
  if (!log.notes.empty()) input["notes"] = log.notes;
  return input;
}

Json ResultsJson(const RunResults& r) {
  const Figures& f = r.figures;
  Json results;
  results["focal_length_mm"] = D(f.focalLength);
  results["f_ratio"] = D(f.fRatio);
  results["curvature_radius_mm"] = D(f.curvatureRadius);
  results["conic_radius_mm"] = D(f.conicRadius);
  results["conic_constant"] = D(f.conicConstant);
  results["correction_percent"] = D(CorrectionPercent(f.conicConstant));
  results["pv_nm"] = D(f.pvNm);
  results["rms_nm"] = D(f.rmsNm);
  // A mirror's surface error counts twice in the reflected wavefront, so a pv_nm of 50 gives a
  // pv_wavefront_nm of 100. The figures in waves below are passed on as they come, with no
  // doubling here.
  results["pv_wavefront_nm"] = D(f.pvNm * 2.0L);
  results["rms_wavefront_nm"] = D(f.rmsNm * 2.0L);
  results["pv_waves"] = D(f.pvWaves);
  results["rms_waves"] = D(f.rmsWaves);
  results["strehl"] = D(f.strehl);
  results["airy_radius_mm"] = D(f.airyRadiusMm);
  // Verdicts on the classic figures, which stay only when the run has no figures to quote.
  // Otherwise the assignment below replaces the whole object, and since the key already exists it
  // keeps its place in the order.
  results["verdicts"] = Json{{"conic", ConicVerdict(f.conicConstant)},
                             {"pv", PeakToValleyVerdict(f.pvWaves)},
                             {"rms", RmsVerdict(f.rmsWaves)},
                             {"strehl", StrehlVerdict(f.strehl)}};
  // One verdict per figure in the document: those of the figures to quote.
  if (r.quoted) results["verdicts"] = QuotedVerdictsJson(*r.quoted);
  return results;
}

Json ZoneTableJson(const RunResults& r) {
  Json table = Json::array();
  for (const ZoneResult& z : r.zones) {
    // The difference is measured minus expected, positive where the reading is the larger: 1.25
    // against 1.20 gives 0.05. It is taken in ExtReal before rounding, so it can differ in the
    // last digits from the subtraction of the two written values.
    table.push_back(Json{{"radius_mm", D(z.radius)},
                         {"axial_mm", D(z.axial)},
                         {"expected_axial_mm", D(z.expectedAxial)},
                         {"difference_mm", D(z.axial - z.expectedAxial)},
                         {"lateral_mm", D(z.lateral)},
                         {"expected_lateral_mm", D(z.expectedLateral)},
                         {"tolerance_mm", D(z.axialTolerance)},
                         {"lambda_f_over_rho", D(z.lambdaFOverRho)}});
  }
  return table;
}

Json ProfileJson(const RunResults& r) {
  Json profile = Json::array();
  const ConfidenceFigures* c = r.confidence ? &*r.confidence : nullptr;
  for (std::size_t i = 0; i < r.profile.size(); ++i) {
    const ProfilePoint& p = r.profile[i];
    Json point{{"r_mm", D(p.r)}, {"z_mm", D(p.z)}, {"deviation_nm", D(p.deviationNm)}};
    // Checked point by point, so indexing stays in range when a band is shorter than the profile:
    // with 5 points and bands of 3 values, the first three points carry the band keys and the last
    // two lack them.
    if (c && i < c->bandLowNm.size() && i < c->bandHighNm.size()) {
      point["band_low_nm"] = D(c->bandLowNm[i]);
      point["band_high_nm"] = D(c->bandHighNm[i]);
    }
    profile.push_back(point);
  }
  return profile;
}

// Reads nothing of the run but farField; TargetJson relies on this when it passes a run holding
// just the target's rows.
Json FarFieldJson(const RunResults& r) {
  Json rows = Json::array();
  for (const FarFieldPoint& p : r.farField) {
    // The two encircled energies are held as fractions and become percentages here, 0.84 giving
    // 84; eerPercent is already a percentage and must not be scaled again.
    rows.push_back(Json{{"angle_arcsec", D(p.angleArcsec)},
                        {"psf_mag", D(p.psfMag)},
                        {"airy_mag", D(p.airyMag)},
                        {"eer_percent", D(p.eerPercent)},
                        {"encircled_energy_percent", D(p.mirrorEnergy * 100.0L)},
                        {"perfect_encircled_energy_percent", D(p.perfectEnergy * 100.0L)}});
  }
  return rows;
}

Json SetsJson(const RunResults& r) {
  Json sets = Json::array();
  for (const SetResult& s : r.sets) {
    Json set{{"label", s.label}, {"reduced", s.reduced}};
    // A set that could not be reduced keeps its label and its place in the array, with reduced
    // false and no figures.
    if (s.reduced) {
      set["focal_length_mm"] = D(s.focalLength);
      set["conic_constant"] = D(s.conicConstant);
      set["pv_waves"] = D(s.pvWaves);
      set["rms_waves"] = D(s.rmsWaves);
      set["strehl"] = D(s.strehl);
    }
    sets.push_back(set);
  }
  return sets;
}

// How the scatter of one kind of reading was found; the degrees of freedom
// of a stated repeatability, known rather than estimated, are null.
Json ScatterJson(const ScatterFigures& s) {
  // Both arms of the last choice are wrapped in Json because a conditional expression needs one
  // common type for null and a number.
  Json scatter{
      {"source", s.fromRepeatability ? "repeatability" : "sets"},
      {"relative", s.relative},
      {"sets", s.sets},
      {"zones", s.zones},
      {"sigma_mm", D(s.sigma)},
      {"degrees_of_freedom", s.fromRepeatability ? Json(nullptr) : Json(s.degreesOfFreedom)}};
  // The spread of the zones' own sigmas is added only when the scatter was taken zone by zone;
  // otherwise the key is absent, not null.
  if (s.perZone) {
    scatter["zone_sigma"] = Json{{"min_mm", D(s.zoneSigmaMin)},
                                 {"max_mm", D(s.zoneSigmaMax)},
                                 {"degrees_of_freedom", s.zoneDegreesOfFreedom}};
  }
  return scatter;
}

Json ConfidenceJson(const ConfidenceFigures& c) {
  Json confidence{{"focal_length_mm", IntervalJson(c.focalLength)},
                  {"curvature_radius_mm", IntervalJson(c.curvatureRadius)},
                  {"conic_radius_mm", IntervalJson(c.conicRadius)},
                  {"conic_constant", IntervalJson(c.conicConstant)},
                  {"pv_nm", IntervalJson(c.pvNm)},
                  {"rms_nm", IntervalJson(c.rmsNm)},
                  {"pv_waves", IntervalJson(c.pvWaves)},
                  {"rms_waves", IntervalJson(c.rmsWaves)},
                  {"strehl", IntervalJson(c.strehl)},
                  {"strehl_at_least_0_8_percent", D(c.strehlAtLeast08Percent)},
                  {"seed", c.seed},
                  {"trials", c.trials},
                  {"failed_trials", c.failedTrials},
                  {"axial_scatter", ScatterJson(c.axial)}};
  // Lateral scatter is left out when there is none, whereas noise_floor below is then written as
  // null; readers have to handle both forms.
  if (c.hasLateral) confidence["lateral_scatter"] = ScatterJson(c.lateral);
  if (c.hasNoiseFloor) {
    confidence["noise_floor"] = Json{{"pv_nm", D(c.noiseFloorPvNm)},
                                     {"rms_nm", D(c.noiseFloorRmsNm)},
                                     {"rms_reached_percent", D(c.noiseReachesRmsPercent)},
                                     {"within_noise", c.withinNoiseFloor}};
  } else {
    confidence["noise_floor"] = nullptr;
  }
  return confidence;
}

// Null stands for a missing value only; a value of zero is present and is written as 0.0.
Json Optional(const std::optional<ExtReal>& v) { return v ? Json(D(*v)) : Json(nullptr); }

// The MTF as the program's readers take it: its magnitude, beside the two
// perfect mirrors'.
Json MtfJson(const RunResults& r) {
  Json rows = Json::array();
  for (const MtfPoint& p : r.mtf) {
    // Dropping the sign turns an otf of -0.08 into 0.08, so reversed contrast can no longer be
    // told apart in the document.
    rows.push_back(Json{{"s", D(p.s)},
                        {"mtf", D(p.otf < 0.0L ? -p.otf : p.otf)},
                        {"perfect", D(p.perfect)},
                        {"perfect_unobstructed", D(p.perfectUnobstructed)}});
  }
  return rows;
}

// Holds the figures against the target in the key names used for the run where the two correspond,
// and reuses the run's writers for the far field and the MTF.
Json TargetJson(const TargetResults& t) {
  Json target;
  target["conic_constant"] = D(t.conicConstant);
  target["vertex_radius_mm"] = D(t.vertexRadius);
  target["pv_nm"] = D(t.figures.pvNm);
  target["rms_nm"] = D(t.figures.rmsNm);
  target["pv_waves"] = D(t.figures.pvWaves);
  target["rms_waves"] = D(t.figures.rmsWaves);
  target["strehl"] = D(t.figures.strehl);
  // A spherical target has no correction to take a percentage of, so the key is kept with null.
  target["correction_percent"] = t.spherical ? Json(nullptr) : Json(D(t.correctionPercent));
  target["departure_nm"] = D(t.departureNm);
  target["fitted_conic_constant"] = D(t.fittedConicConstant);
  target["conic_tolerance"] = D(t.conicTolerance);
  target["verdict"] = t.verdict;
  Json highest = Json::array();
  // The entries are indices into zones, written in the order given; one past the end is skipped,
  // so the array can be shorter than highestZones.
  for (const std::size_t j : t.highestZones) {
    if (j < t.zones.size()) {
      highest.push_back(
          Json{{"radius_mm", D(t.zones[j].radius)}, {"height_nm", D(t.zones[j].heightNm)}});
    }
  }
  target["highest_zones"] = highest;
  Json zones = Json::array();
  for (std::size_t j = 0; j < t.zones.size(); ++j) {
    const TargetZoneResult& z = t.zones[j];
    Json zone{{"radius_mm", D(z.radius)},
              {"expected_axial_mm", D(z.expectedAxial)},
              {"expected_lateral_mm", D(z.expectedLateral)},
              {"height_nm", D(z.heightNm)},
              {"correction_percent", Optional(z.correctionPercent)}};
    // zoneView runs parallel to zones by index. Where it is shorter, the zone is still written,
    // without this key.
    if (j < t.zoneView.size()) zone["lambda_f_over_rho"] = D(t.zoneView[j].lambdaFOverRho);
    zones.push_back(zone);
  }
  target["zones"] = zones;
  Json profile = Json::array();
  for (const ProfilePoint& p : t.profile) {
    profile.push_back(Json{{"r_mm", D(p.r)}, {"deviation_nm", D(p.deviationNm)}});
  }
  target["profile"] = profile;
  // An otherwise empty run that carries the target's rows to writers taking a RunResults. It works
  // while those writers read just farField and mtf; if one came to use another field, it would
  // find the default value here.
  RunResults rows;
  rows.farField = t.farField;
  target["far_field"] = FarFieldJson(rows);
  rows.mtf = t.mtf;
  target["mtf"] = MtfJson(rows);
  target["contrast_loss"] = Json{{"s0_2", D(t.contrastLoss02)}, {"s0_5", D(t.contrastLoss05)}};
  return target;
}

// The two losses, with their intervals over the trials where the run has a
// confidence statement.
Json ContrastLossJson(const RunResults& r) {
  Json loss{{"s0_2", D(r.contrastLoss02)}, {"s0_5", D(r.contrastLoss05)}};
  if (r.confidence) {
    loss["intervals"] = Json{{"s0_2", IntervalJson(r.confidence->contrastLoss02)},
                             {"s0_5", IntervalJson(r.confidence->contrastLoss05)}};
  }
  return loss;
}

}  // namespace

// Builds the sections in the order they appear in the text. Those before sets are present in each
// document, while sets and the ones after it depend on what the run holds.
std::string JsonExport(const RunResults& results) {
  Json doc;
  doc["zonal_version"] = results.run.version;
  doc["run_time"] = results.run.runTime;
  doc["input"] = InputJson(results);
  doc["results"] = ResultsJson(results);
  doc["zone_table"] = ZoneTableJson(results);
  doc["profile"] = ProfileJson(results);
  doc["far_field"] = FarFieldJson(results);
  doc["mtf"] = MtfJson(results);
  doc["contrast_loss"] = ContrastLossJson(results);
  // A single set gets no section of its own; the array appears from two sets on.
  if (results.sets.size() > 1) doc["sets"] = SetsJson(results);
  if (results.confidence) doc["confidence"] = ConfidenceJson(*results.confidence);
  // Comes after the line above and writes the same key, so a stated reason for having no
  // confidence replaces any figures put there.
  if (!results.noConfidence.empty()) doc["confidence"] = Json{{"none", results.noConfidence}};
  if (results.target) doc["target"] = TargetJson(*results.target);
  if (results.quoted) doc["figures"] = FiguresJson(results, *results.quoted);
  if (results.astigmatism) doc["astigmatism"] = AstigmatismJson(*results.astigmatism);
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

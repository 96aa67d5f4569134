// The figures to quote in the JSON document.
#include "exports/json_figures.h"

namespace {

using Json = nlohmann::ordered_json;

double D(ExtReal v) { return static_cast<double>(v); }

}  // namespace

// The keys are percentiles: p10 to p90 encloses the middle 80 percent and p2_5 to p97_5 the middle
// 95 percent, which is how the 80 and 95 in the field names map to them.
Json IntervalJson(const FigureSpread& i) {
  return Json{{"median", D(i.median)},
              {"p10", D(i.low80)},
              {"p90", D(i.high80)},
              {"p2_5", D(i.low95)},
              {"p97_5", D(i.high95)}};
}

Json QuotedVerdictsJson(const QuotedFigures& q) {
  return Json{{"conic", q.conicVerdict},
              {"pv", q.pvVerdict},
              {"rms", q.rmsVerdict},
              {"strehl", q.strehlVerdict}};
}

// The quoted figures come from q, while r supplies the confidence statement and the classic
// figures.
Json FiguresJson(const RunResults& r, const QuotedFigures& q) {
  Json figures;
  figures["reference"] = Json{{"kind", q.paraboloid ? "paraboloid" : "conic"},
                              {"conic_constant", D(q.referenceConic)},
                              {"vertex_radius_mm", D(q.vertexRadius)},
                              {"focal_length_mm", D(q.focalLength)}};
  figures["method_error"] =
      Json{{"pv_nm", D(q.methodErrorPvNm)}, {"rms_nm", D(q.methodErrorRmsNm)}};
  figures["pv_nm"] = D(q.measured.pvNm);
  figures["rms_nm"] = D(q.measured.rmsNm);
  figures["pv_waves"] = D(q.measured.pvWaves);
  figures["rms_waves"] = D(q.measured.rmsWaves);
  figures["strehl"] = D(q.measured.strehl);
  // centre_measured is the negation of the stored flag, so a centre left unmeasured is written as
  // false.
  figures["measured_region"] = Json{{"inner_mm", D(q.region.inner)},
                                    {"outer_mm", D(q.region.outer)},
                                    {"from_mask_edges", q.region.fromMaskEdges},
                                    {"centre_measured", !q.region.centreUnmeasured}};
  figures["whole_pupil"] = Json{{"pv_nm", D(q.wholePupil.pvNm)},
                                {"rms_nm", D(q.wholePupil.rmsNm)},
                                {"strehl", D(q.wholePupil.strehl)}};
  figures["conic_constant"] = D(q.conicConstant);
  figures["conic_tolerance"] = D(q.conicTolerance);
  figures["verdicts"] = QuotedVerdictsJson(q);
  Json polish = Json::array();
  // When the figures are within the noise, the heights are withheld and polish is an empty array.
  // The key remains, and within_noise tells this case from a list that was empty to begin with.
  if (!q.withinNoise) {
    for (const PolishZone& zone : q.polish) {
      polish.push_back(Json{{"radius_mm", D(zone.radius)}, {"height_nm", D(zone.heightNm)}});
    }
  }
  figures["polish"] = polish;
  figures["within_noise"] = q.withinNoise;
  // The noise floor of the confidence statement: the noise alone, the
  // method's error on the perfect parabola taken out of its trials.
  if (r.confidence && r.confidence->hasNoiseFloor) {
    // Left out when there is no noise floor, unlike the noise_floor under confidence, which is
    // then null.
    figures["noise_floor"] = Json{{"pv_nm", D(r.confidence->noiseFloorPvNm)},
                                  {"rms_nm", D(r.confidence->noiseFloorRmsNm)}};
  }
  // Their spread over the trials of the confidence statement, each trial's
  // figures taken as these are.
  if (r.confidence && r.confidence->hasQuoted) {
    // Needs hasQuoted as well as a confidence statement; without either, the intervals key is
    // absent.
    const ConfidenceFigures& c = *r.confidence;
    figures["intervals"] = Json{{"pv_nm", IntervalJson(c.quotedPvNm)},
                                {"rms_nm", IntervalJson(c.quotedRmsNm)},
                                {"strehl", IntervalJson(c.quotedStrehl)},
                                {"conic_constant", IntervalJson(c.quotedConicConstant)}};
  }
  figures["classic"] = Json{{"pv_nm", D(r.figures.pvNm)},
                            {"rms_nm", D(r.figures.rmsNm)},
                            {"strehl", D(r.figures.strehl)},
                            {"conic_constant", D(r.figures.conicConstant)}};
  return figures;
}

// Changes the caller's object in place, appending after the keys already there. Terms not given
// become null, so these keys appear for any sheet.
void AddSheetTerms(const ReadingSets& sheet, Json& input) {
  // The sheet's lengths are held in mm and divided by this to return to its own unit, so it must
  // not be zero. With a unitMm of 25.4, a roc of 2438.4 is written as 96.
  const ExtReal unit = sheet.unitMm;
  input["units"] = sheet.units;
  // Zero or less means not given, here and for the uncertainty, and becomes null rather than a
  // number.
  input["roc"] = sheet.roc > 0.0L ? Json(D(sheet.roc / unit)) : Json(nullptr);
  input["roc_uncertainty"] =
      sheet.rocUncertainty > 0.0L ? Json(D(sheet.rocUncertainty / unit)) : Json(nullptr);
  Json edges = Json::array();
  for (const ExtReal e : sheet.maskEdges) edges.push_back(D(e / unit));
  input["edges"] = sheet.maskEdges.empty() ? Json(nullptr) : edges;
  input["zone_radius"] = sheet.zoneRadiusRule.empty() ? Json(nullptr) : Json(sheet.zoneRadiusRule);
  Json readings = Json::array();
  for (const std::vector<ExtReal>& set : sheet.readingsAsWritten) {
    Json values = Json::array();
    // Not divided by unit: these values are already in the sheet's unit, and converting them again
    // would spoil them.
    for (const ExtReal v : set) values.push_back(D(v));
    readings.push_back(values);
  }
  input["readings_as_written"] = readings;
}

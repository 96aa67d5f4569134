/*
 * Writes the astigmatism found from a sheet's diameters as one JSON object: a non-empty
 * cannotInfer ends the work early with its text as the reason, and otherwise the figures are
 * narrowed to double, with null for those the data cannot give.
 */
#include "exports/json_astigmatism.h"

namespace {

using Json = nlohmann::ordered_json;

double D(ExtReal v) { return static_cast<double>(v); }

}  // namespace

Json AstigmatismJson(const DiameterAstigmatism& a) {
  Json j;
  j["inferred"] = a.cannotInfer.empty();
  if (!a.cannotInfer.empty()) {
    j["reason"] = a.cannotInfer;
    return j;
  }
  Json angles = Json::array();
  for (ExtReal angle : a.anglesDegrees) angles.push_back(D(angle));
  j["diameters_deg"] = angles;
  j["one_component"] = a.oneComponent;
  j["blind_axis_deg"] = a.oneComponent ? Json(D(a.blindAxisDegrees)) : Json(nullptr);
  j["pv_waves"] = D(a.pvWaves);
  j["axis_deg"] = D(a.axisDegrees);
  j["sigma_mm"] = D(a.sigmaMm);
  j["degrees_of_freedom"] = a.degreesOfFreedom;
  if (a.hasInterval) {
    j["interval"] = Json{{"p2_5", D(a.pvLow95)},
                         {"p10", D(a.pvLow80)},
                         {"p90", D(a.pvHigh80)},
                         {"p97_5", D(a.pvHigh95)}};
    const bool axis = !a.oneComponent;
    j["axis_p10_deg"] = axis ? Json(D(a.axisLow80)) : Json(nullptr);
    j["axis_p90_deg"] = axis ? Json(D(a.axisHigh80)) : Json(nullptr);
    j["detection_limit_waves"] = D(a.detectionPvWaves);
  } else {
    // The same four keys as in the branch above, so a reader finds them present whether or not
    // there is an interval.
    for (const char* key : {"interval", "axis_p10_deg", "axis_p90_deg", "detection_limit_waves"})
      j[key] = nullptr;
  }
  return j;
}

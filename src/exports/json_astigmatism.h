// The `astigmatism` object of the JSON document: what a sheet's diameters,
// read from one zero, show of primary astigmatism, or why they cannot.
#pragma once

#include <nlohmann/json.hpp>

#include "model/diameter_astigmatism.h"

// {"inferred": false, "reason": ...} where the readings cannot show it; else
// inferred true, diameters_deg, one_component (two diameters: the P-V is a
// least value), blind_axis_deg (null unless one_component), pv_waves,
// axis_deg, sigma_mm, degrees_of_freedom, interval {p2_5, p10, p90, p97_5}
// of the P-V in waves and axis_p10_deg/axis_p90_deg (null without an
// interval), detection_limit_waves (null without one).
nlohmann::ordered_json AstigmatismJson(const DiameterAstigmatism& astigmatism);

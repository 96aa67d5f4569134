// Every figure a reduction and its evaluation leave in the record, gathered
// so that two reductions can be compared bit for bit, with the first value
// that differs named in the failure.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "support/same_bits.h"

struct ReductionFigure {
  std::string name;  // the field, with its index for the grid arrays
  ExtReal value = 0.0L;
};

// The fits, the evaluation's figures and every point of profileR, profileZ
// and surfaceError (as far as each array holds points).
inline std::vector<ReductionFigure> FiguresOf(const ReductionState& state) {
  std::vector<ReductionFigure> figures = {
      {"focalLength", state.focalLength},
      {"curvatureRadius", state.curvatureRadius},
      {"parabolaC0", state.parabolaC0},
      {"parabolaC2", state.parabolaC2},
      {"rmsDeviation", state.rmsDeviation},
      {"conicR", state.conicR},
      {"conicB", state.conicB},
      {"errorMax", state.errorMax},
      {"errorMin", state.errorMin},
      {"peakToValley", state.peakToValley},
      {"pupilCosSum", state.pupilCosSum},
      {"pupilSinSum", state.pupilSinSum},
      {"strehlRatio", state.strehlRatio},
  };
  const auto add = [&figures](const char* name, const RealArray0& values) {
    for (int i = 0; i <= values.last(); ++i) {
      figures.push_back({std::string(name) + "[" + std::to_string(i) + "]", values[i]});
    }
  };
  add("profileR", state.profileR);
  add("profileZ", state.profileZ);
  add("surfaceError", state.surfaceError);
  return figures;
}

// "" when both lists hold the same figures with the same bits, else the first
// difference.
inline std::string FirstDifference(const std::vector<ReductionFigure>& actual,
                                   const std::vector<ReductionFigure>& expected) {
  if (actual.size() != expected.size()) {
    return std::to_string(actual.size()) + " figures instead of " + std::to_string(expected.size());
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i].name != expected[i].name || !SameBits(actual[i].value, expected[i].value)) {
      std::ostringstream text;
      text.precision(21);
      text << actual[i].name << " = " << actual[i].value << " instead of " << expected[i].value;
      return text.str();
    }
  }
  return "";
}

/*
 * Turns the figures of a DiameterAstigmatism into console lines. AstigmatismLines first settles
 * the two early ends, nothing asked and nothing to infer, and only then reads the figures. The
 * flags hasInterval and oneComponent then choose which parts are added, while the helpers fix the
 * decimals and fold each axis into one half turn.
 */
#include "text/astigmatism_lines.h"

#include <cmath>

#include "text/format_real.h"

namespace {

std::string Waves(ExtReal v) { return FormatReal(v, 0, 3); }

std::string Degrees(ExtReal v) {
  // An interval of the axis may pass 0 or 180; it is shown as the diameter.
  ExtReal d = std::fmod(v, 180.0L);
  if (d < 0.0L) d += 180.0L;
  // Rounding comes after the folding and can reach 180 again: -0.3 folds to 179.7, rounds to 180
  // and is shown as 0.
  const std::string text = FormatReal(d, 0, 0);
  return text == "180" ? "0" : text;
}

std::string AngleList(const std::vector<ExtReal>& angles) {
  std::string list;
  for (ExtReal a : angles) {
    const int decimals = a == std::floor(a) ? 0 : 1;
    list += (list.empty() ? "" : ", ") + FormatReal(a, 0, decimals);
  }
  return list;
}

std::string BlindLine(const DiameterAstigmatism& a) {
  // Reads two angles, so it must be called only when oneComponent comes with at least two. Angles
  // 0 and 90 fall within the half degree and get the 45 deg wording; 0 and 60 get the bisector
  // wording.
  const ExtReal apart = std::fabs(a.anglesDegrees[1] - a.anglesDegrees[0]);
  const std::string axes =
      Degrees(a.blindAxisDegrees) + " and " + Degrees(a.blindAxisDegrees + 90.0L) + " deg";
  if (std::fabs(apart - 90.0L) < 0.5L) {
    return "  two diameters 90 deg apart are blind to astigmatism at 45 deg to them (axis " + axes +
           "): read a third diameter to see it";
  }
  return "  two diameters are blind to astigmatism with its axis on their bisectors (" + axes +
         "): read a third diameter to see it";
}

}  // namespace

std::vector<std::string> AstigmatismLines(const DiameterAstigmatism& a) {
  if (!a.asked) return {};
  std::vector<std::string> lines{""};
  if (!a.cannotInfer.empty()) {
    lines.push_back(a.cannotInfer);
    return lines;
  }
  lines.push_back("Astigmatism from " + std::to_string(a.anglesDegrees.size()) +
                  " diameters read from one zero (" + AngleList(a.anglesDegrees) + " deg):");
  std::string figure = std::string("  ") + (a.oneComponent ? "at least " : "") + Waves(a.pvWaves) +
                       " wave P-V of wavefront";
  if (a.hasInterval) {
    figure += " (80 %: " + Waves(a.pvLow80) + " .. " + Waves(a.pvHigh80) + ")";
  }
  figure += ", axis " + Degrees(a.axisDegrees) + " deg";
  // With one component the axis stands without an interval, even where the P-V figure has one.
  if (a.hasInterval && !a.oneComponent) {
    figure += " (80 %: " + Degrees(a.axisLow80) + " .. " + Degrees(a.axisHigh80) + ")";
  }
  figure += ", where the surface curves most";
  lines.push_back(figure);
  if (a.hasInterval) {
    lines.push_back(
        "  the least astigmatism these readings could show: " + Waves(a.detectionPvWaves) +
        " wave (what their scatter alone exceeds in 5 % of data sets)");
  } else {
    lines.push_back("  no interval: no reading is left over to judge the scatter by");
  }
  if (a.oneComponent) lines.push_back(BlindLine(a));
  return lines;
}

// Console lines of the figures to quote.
#include "results/quoted_figures_lines.h"

#include "model/optical_units.h"
#include "results/verdicts.h"
#include "text/format_real.h"

namespace {

// Builds the console block of figures to quote as a list of ready strings, printing nothing
// itself. QuotedFiguresLines sets the order of the lines, taking the reference wording from
// ReferenceText, the polishing advice from PolishText and each error triple from ErrorLine.
// Numbers pass through this helper, so their decimals are chosen at the call. Waves and verdict
// words come from functions shared with other code.
std::string F(ExtReal x, int decimals) { return FormatReal(x, 0, decimals); }

// The name is put straight before "P-V", so a caller that passes one must end it with its own
// separator, as ": " does. With verdicts on, each verdict follows the figure it judges.
std::string ErrorLine(const std::string& name, const ErrorFigures& e, bool verdicts) {
  std::string line = "  " + name;
  line += "P-V " + F(e.pvNm, 1) + " nm (" + WaveFractionText(e.pvWaves) + " wave)";
  if (verdicts) line.append(" ").append(PeakToValleyVerdict(e.pvWaves));
  line += ", RMS " + F(e.rmsNm, 1) + " nm (" + WaveFractionText(e.rmsWaves) + " wave)";
  if (verdicts) line.append(" ").append(RmsVerdict(e.rmsWaves));
  line += ", Strehl " + F(e.strehl, 3);
  if (verdicts) line.append(" ").append(StrehlVerdict(e.strehl));
  return line;
}

}  // namespace

std::string ReferenceText(const QuotedFigures& q) {
  const std::string surface = q.paraboloid ? "the least-squares paraboloid"
                                           : "the target conic K = " + F(q.referenceConic, 4);
  return surface + ", vertex radius " + F(q.vertexRadius, 2) + " mm, focal length " +
         F(q.focalLength, 2) + " mm";
}

std::string PolishText(const QuotedFigures& q) {
  // Noise is tested first, so zones in the list are not named when the error is within it.
  if (q.withinNoise) return "nothing to polish: within the noise";
  if (q.polish.empty()) return "nothing stands above the reference";
  std::string text;
  for (const PolishZone& zone : q.polish) {
    // The text is empty only before the first zone, so commas fall between entries: "40.0 mm
    // (+12.5 nm), 75.0 mm (+8.0 nm)".
    if (!text.empty()) text += ", ";
    text += F(zone.radius, 1);
    text += " mm (+";
    text += F(zone.heightNm, 1);
    text += " nm)";
  }
  return text;
}

std::vector<std::string> QuotedFiguresLines(const QuotedFigures& q, const Evaluation& classic,
                                            ExtReal classicRmsMm) {
  std::vector<std::string> lines;
  lines.push_back("");
  lines.push_back("Figures to quote, against " + ReferenceText(q) + ":");
  lines.push_back("  the method's own error on it removed: P-V " + F(q.methodErrorPvNm, 1) +
                  " nm, RMS " + F(q.methodErrorRmsNm, 1) + " nm of surface");
  lines.push_back("  measured region " + F(q.region.inner, 1) + " to " + F(q.region.outer, 1) +
                  " mm" + (q.region.centreUnmeasured ? " (the centre was not measured)" : ""));
  lines.push_back(ErrorLine("", q.measured, true));
  lines.push_back(ErrorLine("whole pupil, extrapolated stretches included: ", q.wholePupil, false));
  lines.push_back("  conic constant " + F(q.conicConstant, 4) + ", tolerance ±" +
                  F(q.conicTolerance, 3) + " for a Strehl ratio of 0.8: " + q.conicVerdict);
  // InWaves turns the classic figures into the same ErrorFigures the quoted ones use, so one
  // ErrorLine formats both.
  const ErrorFigures c = InWaves(classic.peakToValley, classicRmsMm, classic.strehlRatio);
  lines.push_back(ErrorLine("classic method (best-fit parabola, its error kept): ", c, false));
  lines.push_back("  to polish: " + PolishText(q));
  return lines;
}

// Console lines of the mirror against its target conic.
#include "text/target_summary.h"

#include <cstddef>

#include "model/optical_units.h"
#include "text/format_real.h"
#include "text/summary.h"

namespace {

// The row of v = 3.8 in the far-field table (rows at v = 0, 0.2, 0.4, ...):
// the first dark ring of a full aperture lies at v = 3.83.
constexpr std::size_t kFirstDarkRingRow = 19;

// A height in nm; one that rounds to zero is shown without a sign, as it
// stands neither high nor low.
std::string Nm(ExtReal mm, int width, int decimals) {
  // The sign is judged on the rounded text, not on the number: with one decimal, -0.04 nm gives
  // "-0.0" and must lose its minus, while -0.06 nm gives "-0.1" and keeps it.
  std::string text = FormatReal(mm * kNanometresPerMm, width, decimals);
  const std::size_t sign = text.find('-');
  // From the sign onward, a text made only of minus, zeros and point is a rounded zero; any digit
  // from 1 to 9 stops the match and the sign stays.
  if (sign != std::string::npos && text.find_first_not_of("-0.", sign) == std::string::npos) {
    // Overwriting the sign with a blank keeps the text's length, so table columns stay aligned.
    // With width 0 the number stands inside a sentence, and the blank is removed as well.
    text[sign] = ' ';
    if (width == 0) text.erase(sign, 1);
  }
  return text;
}

// Puts a plus before whatever does not start with a minus, zero included. This relies on width 0:
// padding would put a blank in front and hide the minus from the test.
std::string Signed(ExtReal x, int decimals) {
  const std::string text = FormatReal(x, 0, decimals);
  return text.front() == '-' ? text : "+" + text;
}

// A sphere has K0 = 0, so the percentage 100 K / K0 would divide by zero; for such a target the
// departure in nm takes its place.
std::string CorrectionLine(const TargetCorrection& correction) {
  const std::string k = FormatReal(correction.bestFit.conic.conicConstant, 0, 4);
  if (correction.sphericalTarget) {
    return "Correction: conic constant " + k + ", departure from the sphere " +
           Nm(correction.departure, 0, 1) + " nm";
  }
  return "Correction: conic constant " + k + ", " + FormatReal(correction.correctionPercent, 0, 1) +
         " % of the target's";
}

// The entries of highestZones are indices into correction.zones and are listed in the order given.
// The lookup is unchecked, so each index must be valid for that same correction.
std::string HighestLine(const TargetCorrection& correction) {
  if (correction.highestZones.empty()) return "No zone stands above the target.";
  std::string line = "Highest against the target (polish there):";
  bool first = true;
  for (const int j : correction.highestZones) {
    const ZoneAgainstTarget& zone = correction.zones[std::size_t(j)];
    line += first ? " " : ", ";
    // Heights are held in mm. Signed does not convert units as Nm does, so the factor is applied
    // here.
    line += FormatReal(zone.radius, 0, 1) + " mm (" + Signed(zone.height * kNanometresPerMm, 1) +
            " nm)";
    first = false;
  }
  return line;
}

// The field widths 9, 12, 12, 12 and 14 add up to the 59 characters of the heading; change a width
// and its heading together.
void AppendZoneTable(const TargetCorrection& correction, std::vector<std::string>& lines) {
  lines.push_back("  Zone mm     Reading      Target   Height nm  Correction %");
  for (const ZoneAgainstTarget& zone : correction.zones) {
    // The placeholder is 14 characters wide like the number it replaces, which keeps the dash
    // under the last digit.
    const std::string percent =
        zone.correctionPercent ? FormatReal(*zone.correctionPercent, 14, 1) : "             -";
    lines.push_back(FormatReal(zone.radius, 9, 2) + FormatReal(zone.capX, 12, 4) +
                    FormatReal(zone.expected.capX, 12, 4) + Nm(zone.height, 12, 1) + percent);
  }
}

// The zones again in the inches of the sheet, beside the table in mm.
void AppendInchTable(const TargetCorrection& correction, ExtReal inchMm,
                     std::vector<std::string>& lines) {
  // Columns are 9, 12 and 12 wide, as in the heading. The division needs a nonzero inchMm, which
  // the caller checks: at 25.4, a radius of 101.6 mm prints as 4.000.
  lines.push_back("  Zone in  Reading in   Target in");
  for (const ZoneAgainstTarget& zone : correction.zones) {
    lines.push_back(FormatReal(zone.radius / inchMm, 9, 3) + FormatReal(zone.capX / inchMm, 12, 5) +
                    FormatReal(zone.expected.capX / inchMm, 12, 5));
  }
}

}  // namespace

// The fit status is not checked here, so call this only when TargetFailureLine returns an empty
// string for the same pair.
std::vector<std::string> TargetSummaryLines(const TargetEvaluation& target,
                                            const TargetCorrection& correction, ExtReal inchMm) {
  std::vector<std::string> lines;
  lines.push_back("");
  lines.push_back("Target conic K = " + FormatReal(target.conicConstant, 0, 4) +
                  ":  vertex radius R = " + FormatReal(target.fit.conic.vertexRadius, 0, 2) +
                  " mm");
  lines.push_back("\t     Surface   Wavefront");
  lines.push_back("\t          nm   (550 nm)    Goal");
  lines.push_back("\t P-V" + Nm(target.peakToValley, 8, 1) + "\t" +
                  WaveFraction(target.peakToValley) + "\t   < 1/4");
  // The two goals agree: an RMS wavefront error of 1/13.4 wave gives a Strehl ratio of about
  // exp(-(2 pi / 13.4)^2) = 0.80.
  lines.push_back("\t RMS" + Nm(target.rms, 8, 1) + "\t" + WaveFraction(target.rms) +
                  "\t   < 1/13.4");
  lines.push_back("Strehl ratio\t  -\t" + FormatReal(target.strehlRatio, 0, 3) + "\t   > 0.8");
  // Row 19 exists only from 20 rows up; with a shorter table the line is left out.
  if (target.farField.size() > kFirstDarkRingRow) {
    const FarFieldRow& ring = target.farField[kFirstDarkRingRow];
    lines.push_back("Encircled energy within " + FormatReal(ring.ang, 0, 2) +
                    "\" (first dark ring): " + FormatReal(ring.eer, 0, 1) +
                    " % of a perfect mirror's");
  }
  lines.push_back(CorrectionLine(correction));
  lines.push_back("Verdict: " + std::string(VerdictName(correction.verdict)) + " (K within " +
                  FormatReal(target.conicConstant, 0, 4) + " +- " +
                  FormatReal(correction.conicTolerance, 0, 4) + " keeps the Strehl ratio >= 0.8)");
  lines.push_back(HighestLine(correction));
  lines.push_back("");
  AppendZoneTable(correction, lines);
  if (inchMm > 0.0L) AppendInchTable(correction, inchMm, lines);
  return lines;
}

// The target's own fit is examined first, so when both fits failed only the target's failure is
// reported.
std::string TargetFailureLine(const TargetEvaluation& target, const TargetCorrection& correction) {
  const std::string name = "Target conic K = " + FormatReal(target.conicConstant, 0, 4);
  if (target.fit.status != ConicFitStatus::converged) {
    switch (target.fit.status) {
      case ConicFitStatus::leavesConic:
        // A paraboloid or hyperboloid reaches every radius: only a fit that
        // ran away (its vertex radius through 0) leaves it.
        if (target.conicConstant <= -1.0L) {
          return name + ": the fit of its vertex radius diverged: no such surface fits.";
        }
        // A conic with K > -1 ends at radius R / sqrt(1 + K): a sphere with R = 90 mm can never
        // reach an edge at 100 mm.
        return name + " does not reach the edge of the mirror: no such surface fits.";
      case ConicFitStatus::singular:
        return name + ": the fit's normal equations are singular.";
      // Converged cannot occur inside this branch; it is listed so that the switch names each
      // status used here without a default.
      case ConicFitStatus::converged:
      case ConicFitStatus::notConverged:
        break;
    }
    return name + ": the fit of its vertex radius did not converge.";
  }
  // The target fitted, the mirror's own conic (the correction) did not.
  switch (correction.bestFit.status) {
    case ConicFitStatus::converged:
      // The empty string is the success signal callers test for.
      return "";
    case ConicFitStatus::leavesConic:
      return name + ": the mirror's own conic leaves the edge of the mirror: no correction.";
    case ConicFitStatus::singular:
      return name + ": the normal equations of the mirror's own conic are singular.";
    case ConicFitStatus::notConverged:
      break;
  }
  return name + ": the fit of the mirror's own conic constant did not converge.";
}

// The fault text goes in verbatim and the closing bracket and full stop follow it, so it should
// bring no end punctuation of its own.
std::string TargetFaultLine(ExtReal conicConstant, const std::string& fault) {
  return "Target conic K = " + FormatReal(conicConstant, 0, 4) + ": no figures (" + fault + ").";
}

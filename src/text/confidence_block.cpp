// The confidence block: a table of the figures of merit over the trials.
// Wavefront errors are twice the surface errors, in waves of 550 nm.
#include "text/confidence_block.h"

#include "model/optical_units.h"
#include "text/format_real.h"

namespace {

constexpr ExtReal kWavesPerSurfaceMm = 2.0L / kWavelengthMm;
constexpr int kLabelWidth = 20;
constexpr int kValueWidth = 9;
constexpr int kEndWidth = 8;
constexpr std::size_t kLineWidth = 79;
constexpr std::size_t kMostLines = 24;

std::string Pad(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// One row: the label with its unit, the measured value, the median, and the
// 80 % and 95 % intervals as "low .. high".
std::string Row(const char* label, const FigureSpread& s, ExtReal scale, int decimals) {
  auto f = [&](ExtReal v, int width) { return FormatReal(v * scale, width, decimals); };
  return Pad(label, kLabelWidth) + f(s.measured, kValueWidth) + f(s.median, kValueWidth) + " " +
         f(s.low80, kEndWidth) + " .." + f(s.high80, kEndWidth) + " " + f(s.low95, kEndWidth) +
         " .." + f(s.high95, kEndWidth);
}

std::string Percent(ExtReal share) { return FormatReal(share * 100.0L, 0, 1) + " %"; }

std::string Count(int n, const char* one, const char* many) {
  return FormatReal(ExtReal(n), 0, 0) + " " + (n == 1 ? one : many);
}

std::string Millimetres(ExtReal mm) { return FormatReal(mm, 0, 4) + " mm"; }

// How the scatter of one kind of reading was found: two lines, three with a
// sigma of each zone's own.
void ScatterLines(const char* what, const ScatterFigures& s, std::vector<std::string>& lines) {
  const std::string sets = Count(s.sets, "set", "sets") +
                           (s.relative ? " of relative readings" : "") + " at " +
                           Count(s.zones, "zone", "zones");
  if (s.fromRepeatability) {
    lines.push_back(std::string(what) + ": sigma " + Millimetres(s.sigma) +
                    ", the stated repeatability");
    lines.push_back("  taken as known (normal deviates), for " + sets);
    return;
  }
  lines.push_back(std::string(what) + ": sigma " + Millimetres(s.sigma) + ", " +
                  Count(s.degreesOfFreedom, "degree", "degrees") + " of freedom");
  lines.push_back("  pooled over " + sets);
  if (s.perZone) {
    lines.push_back("  each zone with its own: " + FormatReal(s.zoneSigmaMin, 0, 4) + " .. " +
                    Millimetres(s.zoneSigmaMax) + ", " +
                    Count(s.zoneDegreesOfFreedom, "degree", "degrees") + " of freedom");
  }
}

// One line; two when a long seed would take it past the width of a screen.
void HeadingLines(const ConfidenceSummary& s, std::vector<std::string>& lines) {
  const std::string what =
      "How sure: " + Count(s.trials, "trial", "trials") + " on the scatter of the readings";
  const std::string how =
      "(seed " + std::to_string(s.seed) + ", " + Count(s.failedTrials, "failed", "failed") + ")";
  if (what.size() + 1 + how.size() <= kLineWidth) {
    lines.push_back(what + " " + how);
  } else {
    lines.push_back(what);
    lines.push_back("  " + how);
  }
}

void NoiseLines(const ConfidenceSummary& s, std::vector<std::string>& lines) {
  if (!s.hasNoiseFloor) {
    lines.push_back("Noise floor: none (the best-fit parabola's readings did not reduce)");
    return;
  }
  lines.push_back("Noise floor: P-V " +
                  FormatReal(s.noiseFloorPeakToValley * kNanometresPerMm, 0, 1) + " nm, RMS " +
                  FormatReal(s.noiseFloorRms * kNanometresPerMm, 0, 1) +
                  " nm (this noise on a perfect parabola)");
  lines.push_back(
      std::string(WithinNoiseFloor(s) ? "Cannot be told from noise" : "Stands out of the noise") +
      ": a perfect mirror shows this RMS in " + Percent(s.noiseReachesRms) + " of trials");
}

}  // namespace

std::vector<std::string> ConfidenceBlockLines(const ConfidenceSummary& s, bool quotedRows) {
  std::vector<std::string> lines;
  lines.push_back("");
  HeadingLines(s, lines);
  if (s.failedTrials >= s.trials) {
    lines.push_back("Every trial failed to reduce: no confidence statement.");
    return lines;
  }
  if (IntervalsMeanNothing(s)) {
    lines.push_back(NoStatementReason(s) + ": no confidence statement.");
    return lines;
  }
  ScatterLines("Axial readings", s.axial, lines);
  if (s.hasLateral) ScatterLines("Lateral readings", s.lateral, lines);
  // Relative readings take their place from the tape's ROC: the line before
  // the table says how far that moves the focal length, in the room of the
  // blank line, so that the block still fits one screen.
  if (s.axial.relative) {
    lines.push_back(s.rocSigma > 0.0L ? "Focal length and radius include the tape's ROC sigma of " +
                                            Millimetres(s.rocSigma)
                                      : "Focal length and radius from the tape's roc alone "
                                        "(no roc_uncertainty)");
  } else {
    lines.push_back("");
  }
  lines.push_back(Pad("", kLabelWidth) +
                  " measured   median       80 % interval       95 % interval");
  lines.push_back(Row("Focal length, mm", s.focalLength, 1.0L, 2));
  lines.push_back(Row("Vertex radius, mm", s.vertexRadius, 1.0L, 2));
  lines.push_back(Row("Conic constant", s.conicConstant, 1.0L, 3));
  lines.push_back(Row("P-V surface, nm", s.peakToValley, kNanometresPerMm, 1));
  const std::size_t pvWaves = lines.size();
  lines.push_back(Row("P-V wavefront, waves", s.peakToValley, kWavesPerSurfaceMm, 3));
  lines.push_back(Row("RMS surface, nm", s.rms, kNanometresPerMm, 1));
  const std::size_t rmsWaves = lines.size();
  lines.push_back(Row("RMS wavefront, waves", s.rms, kWavesPerSurfaceMm, 4));
  lines.push_back(Row("Strehl ratio", s.strehl, 1.0L, 3));
  const bool quoted = quotedRows && s.hasQuoted;
  if (quoted) {
    lines.push_back(Row("P-V to quote, nm", s.quotedPeakToValley, kNanometresPerMm, 1));
    lines.push_back(Row("RMS to quote, nm", s.quotedRms, kNanometresPerMm, 1));
    lines.push_back(Row("Strehl to quote", s.quotedStrehl, 1.0L, 3));
    lines.push_back(Row("Conic K to quote", s.quotedConicConstant, 1.0L, 3));
  }
  // Where the table's rows end: the blank line stands there, and the contrast
  // rows go there last.
  std::size_t contrastRows = lines.size();
  lines.push_back("");
  lines.push_back("Probability of a Strehl ratio of 0.8 or more: " + Percent(s.strehlAtLeast08));
  NoiseLines(s, lines);
  if (TooManyFailedTrials(s)) {
    lines.push_back("Warning: " + Percent(ExtReal(s.failedTrials) / ExtReal(s.trials)) +
                    " of the trials failed; the intervals describe the rest.");
  }
  // The rows to quote take the room of the blank line and then of the
  // wavefront rows (the surface rows again in other units), where the block
  // would not fit one screen otherwise.
  if (quoted && lines.size() > kMostLines) {
    lines.erase(lines.begin() + std::ptrdiff_t(contrastRows));
    if (lines.size() > kMostLines) {
      lines.erase(lines.begin() + std::ptrdiff_t(rmsWaves));
      lines.erase(lines.begin() + std::ptrdiff_t(pvWaves));
      contrastRows -= 2;
    }
  }
  // The contrast rows come last in the table, and only where the block still
  // fits one screen (left out with both scatters per zone and a long seed or
  // a warning; the report and the JSON have them always).
  if (lines.size() + 2 <= kMostLines) {
    const std::vector<std::string> contrast{Row("MTF loss s=0.2, %", s.contrastLoss02, 100.0L, 2),
                                            Row("MTF loss s=0.5, %", s.contrastLoss05, 100.0L, 2)};
    lines.insert(lines.begin() + std::ptrdiff_t(contrastRows), contrast.begin(), contrast.end());
  }
  return lines;
}

std::string NoStatementReason(const ConfidenceSummary& s) {
  if (s.failedTrials >= s.trials) return "every trial failed to reduce";
  return Count(s.failedTrials, "", "") + "of " + Count(s.trials, "trial", "trials") +
         " failed to reduce";
}

std::string NoConfidenceLine(const std::string& reason) {
  return "No confidence statement: " + reason + ".";
}

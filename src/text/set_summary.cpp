// Console lines of the reading sets, each reduced alone.
#include "text/set_summary.h"

#include "model/optical_units.h"
#include "text/format_real.h"

namespace {

// Reflection doubles a surface error in the wavefront, so E mm of surface is
// 2E / 0.00055 = E / 0.000275 waves of 550 nm.

}  // namespace

std::vector<std::string> SetSummaryLines(const std::vector<SetFigures>& sets) {
  std::vector<std::string> lines = {"", "Each reading set reduced alone:"};
  for (const SetFigures& set : sets) {
    if (!set.reduced) {
      lines.push_back(set.label + ": does not reduce alone");
      continue;
    }
    lines.push_back(set.label + ": focal length " + FormatReal(set.focalLength, 0, 1) +
                    " mm, conic " + FormatReal(set.conicB, 0, 2) + ", P-V " +
                    FormatReal(set.peakToValley / kHalfWaveMm, 0, 3) + " wave, RMS " +
                    FormatReal(set.rmsDeviation / kHalfWaveMm, 0, 3) + " wave, Strehl " +
                    FormatReal(set.strehlRatio, 0, 3));
  }
  return lines;
}

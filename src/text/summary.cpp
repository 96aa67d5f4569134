// Summary lines of a run. The wavefront error is twice the surface error, so
// a surface error E in mm is the fraction 2E/0.00055 = 1/(0.000275/E) of a
// 550 nm wave.
#include "text/summary.h"

#include <limits>
#include <string>

#include "model/optical_units.h"
#include "model/output_files.h"
#include "optics/strehl_ratio.h"
#include "runtime/console.h"
#include "text/format_real.h"

namespace {

// Below this error the quotient 0.000275/E would overflow (with a margin of
// two): no representable fraction of a wave is that small.
constexpr ExtReal kSmallestWaveFractionError =
    2.0L * (kHalfWaveMm / std::numeric_limits<ExtReal>::max());

// One row of the error table: the surface error in nm in 8 characters, the
// wave fraction, the goal.
std::string ErrorRow(const char* name, ExtReal error, const char* goal) {
  return "\t " + std::string(name) + FormatReal(error * kNanometresPerMm, 8, 1) + "\t" +
         WaveFraction(error) + "\t   " + goal;
}

}  // namespace

std::string WaveFraction(ExtReal error) {
  if (error < kSmallestWaveFractionError) return "0";
  return "1/" + FormatReal(kHalfWaveMm / error, 0, 1);
}

void BuildSummaryLines(ReductionState& state, ExtReal strehlRatio) {
  FixedArray<std::string, 15>& lines = state.summaryLines;
  lines[3] = "";
  lines[4] = "Focal length of best fit parabola = " + FormatReal(state.focalLength, 0, 1) + " mm.";
  lines[5] = "";
  lines[6] = "\t     Surface   Wavefront";
  lines[7] = "\t          nm   (550 nm)    Goal";
  lines[8] = "";
  state.peakToValley = state.errorMax - state.errorMin;
  lines[9] = ErrorRow("P-V", state.peakToValley, "< 1/4");
  lines[10] = ErrorRow("RMS", state.rmsDeviation, "< 1/13.4");
  lines[11] = "Strehl ratio\t  -\t" + FormatReal(strehlRatio, 0, 3) + "\t   > 0.8";
  lines[12] = "";
  lines[13] = "Geometric conic fit:  R = " + FormatReal(state.conicR, 0, 1) +
              " mm, deformation b = " + FormatReal(state.conicB, 0, 2);
  lines[14] = "";
  lines[15] = "Plot file:  " + std::string(kPlotFileName) + ".";
}

void BuildSummary(ReductionState& state) { BuildSummaryLines(state, StrehlRatio(state)); }

void PrintSummaryLines(const ReductionState& state, int first, int last) {
  for (int i = first; i <= last; ++i) ConsoleWriteLine(state.summaryLines[i]);
}

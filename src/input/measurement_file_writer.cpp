// The classic measurement file of a measurement: the numbers in their shortest
// exact decimal form.
#include "input/measurement_file_writer.h"

#include <cmath>
#include <cstdio>

#include "input/token_reader.h"
#include "runtime/fp_traps.h"

namespace {

bool SameBits(ExtReal a, ExtReal b) { return a == b && std::signbit(a) == std::signbit(b); }

std::string TestLine(TestKind kind) { return NamesOf(kind).fileName; }

}  // namespace

std::string RoundTripText(ExtReal x) {
  // The C library prints and reads long double exactly rounded, so the first
  // precision that reads back is the shortest text; its arithmetic may raise
  // the inexact flag, which is none of the program's business. Lengths and
  // readings of a mirror print best in fixed point, with the fewest decimals
  // that read back; numbers too small or too large for that take an exponent.
  MaskedFloatingPointTraps masked;
  constexpr int kMaxDigits = 21;
  constexpr int kMaxDecimals = 24;
  char buffer[96];
  ExtReal back = 0.0L;
  const ExtReal magnitude = std::fabs(x);
  if (x == 0.0L || (magnitude >= 1e-3L && magnitude < 1e18L)) {
    for (int decimals = 0; decimals <= kMaxDecimals; ++decimals) {
      std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, x);
      if (ConvertReal(buffer, back) && SameBits(back, x)) return buffer;
    }
  }
  for (int digits = 1; digits <= kMaxDigits; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*Lg", digits, x);
    if (ConvertReal(buffer, back) && SameBits(back, x)) break;
  }
  return buffer;
}

std::vector<std::string> MeasurementFileLines(const ReductionState& state) {
  const bool caustic = state.testKind == TestKind::caustic;
  std::vector<std::string> lines;
  lines.push_back(state.title);
  std::string diameters = RoundTripText(2.0L * state.outerRadius);
  diameters += ' ';
  diameters += RoundTripText(2.0L * state.innerRadius);
  lines.push_back(diameters);
  lines.push_back(TestLine(state.testKind));
  lines.push_back(state.sourceMode == SourceMode::moving ? "0"
                                                         : RoundTripText(state.sourceDistance));
  lines.push_back(caustic ? "radius axial lateral" : "radius axial");
  for (int z = 1; z <= state.zoneCount; ++z) {
    std::string line = RoundTripText(state.zoneRadius[z]);
    line += ' ';
    line += RoundTripText(state.capX[z]);
    if (caustic) {
      line += ' ';
      line += RoundTripText(state.capY[z]);
    }
    lines.push_back(line);
  }
  return lines;
}

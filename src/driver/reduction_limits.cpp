// Refusing measurements whose geometry leaves nothing to reduce.
#include "driver/reduction_limits.h"

#include <string>

#include "runtime/fatal_message.h"
#include "text/format_real.h"

namespace {

// Checks the mirror's radii and then its zones in a fixed order, and stops at the first fault. A
// refusal puts a detailed remark in the diagnostics and then throws a shorter message, so a normal
// return means that every check passed. The state holds radii while the input line holds
// diameters, so the messages double the mirror's values to match what the user typed; zone radii
// are shown as they are.
constexpr int kMessageDecimals = 6;

std::string Length(ExtReal x) { return FormatTrimmed(x, kMessageDecimals); }

// Never returns, so each check below may rely on those before it having passed.
[[noreturn]] void Refuse(Diagnostics& diagnostics, int line, const std::string& why,
                         const std::string& message) {
  diagnostics.Error(line, why);
  throw FatalMessage(message);
}

}  // namespace

void CheckReductionLimits(const ReductionState& state, const MeasurementLines& lines,
                          Diagnostics& diagnostics) {
  const ExtReal a = state.outerRadius;
  const ExtReal b = state.innerRadius;
  const int line = lines.parameterLine;
  if (!(a > 0.0L)) {
    const std::string found = a == 0.0L ? "0 or missing" : Length(2.0L * a);
    Refuse(diagnostics, line,
           "the mirror diameter is " + found +
               ", not above 0; line 2 begins with the mirror diameter in mm",
           "Input error:  mirror diameter must be above 0.");
  }
  if (b < 0.0L) {
    Refuse(diagnostics, line,
           "the inner diameter " + Length(2.0L * b) +
               " is negative; the second number on line 2 is the diameter of the central hole, "
               "or leave it out",
           "Input error:  negative inner diameter.");
  }
  if (!(b < a)) {
    Refuse(diagnostics, line,
           "the inner diameter " + Length(2.0L * b) + " is not below the mirror diameter " +
               Length(2.0L * a) +
               "; line 2 holds the mirror diameter first, then the diameter of the central hole",
           "Input error:  inner diameter not below the mirror diameter.");
  }
  if (a > kMaxOuterRadius) {
    Refuse(
        diagnostics, line,
        "the mirror diameter " + Length(2.0L * a) + " mm is above the " +
            Length(2.0L * kMaxOuterRadius) + " mm this program reduces; is it in mm?",
        "Input error:  mirror diameter above " + FormatReal(2.0L * kMaxOuterRadius, 0, 0) + " mm.");
  }
  // The end knots of the reading fits lie 1 mm beyond the edge; a zone there or
  // further out would leave its coefficient without data.
  for (int i = 1; i <= state.zoneCount; ++i) {
    if (state.zoneRadius[i] >= a + 1.0L) {
      int zoneLine = i <= lines.zoneLine.last() ? lines.zoneLine[i] : 0;
      Refuse(diagnostics, zoneLine,
             "zone radius " + Length(state.zoneRadius[i]) + " is beyond the edge of the mirror, " +
                 "whose radius is " + Length(a) + " (half the diameter " + Length(2.0L * a) +
                 "); were zone diameters written instead of radii?",
             "Input error:  zone radius " + FormatReal(state.zoneRadius[i], 0, 2) +
                 " lies 1 mm or more beyond the mirror edge.");
    }
  }
  // Some zones may open inside the hole (a Couder mask cut without regard to
  // a diagonal's shadow), but with every zone there nothing of the glass
  // outside it was read: the figures would describe a fit, not the mirror.
  if (b > 0.0L && state.zoneCount > 0 && state.zoneRadius[state.zoneCount] <= b) {
    const int zoneLine = state.zoneCount <= lines.zoneLine.last() ? lines.zoneLine[1] : line;
    Refuse(diagnostics, zoneLine,
           "every zone lies inside the central hole: zone radii " + Length(state.zoneRadius[1]) +
               " .. " + Length(state.zoneRadius[state.zoneCount]) + ", hole radius " + Length(b) +
               " (diameter " + Length(2.0L * b) + "); the zones must read the glass outside it",
           "Input error:  every zone lies inside the central hole.");
  }
}

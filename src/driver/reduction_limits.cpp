// Refusing measurements whose geometry leaves nothing to reduce.
#include "driver/reduction_limits.h"

#include <string>

#include "output/format_real.h"
#include "platform/fatal_message.h"

void CheckReductionLimits(const ReductionState& state) {
  const ExtReal a = state.outerRadius;
  const ExtReal b = state.innerRadius;
  if (!(a > 0.0L)) throw FatalMessage("Input error:  mirror diameter must be above 0.");
  if (b < 0.0L) throw FatalMessage("Input error:  negative inner diameter.");
  if (!(b < a)) {
    throw FatalMessage("Input error:  inner diameter not below the mirror diameter.");
  }
  if (a > kMaxOuterRadius) {
    throw FatalMessage("Input error:  mirror diameter above " +
                       FormatReal(2.0L * kMaxOuterRadius, 0, 0) + " mm.");
  }
  // The end knots of the reading fits lie 1 mm beyond the edge; a zone there or
  // further out would leave its coefficient without data.
  for (int i = 1; i <= state.zoneCount; ++i) {
    if (state.zoneRadius[i] >= a + 1.0L) {
      throw FatalMessage("Input error:  zone radius " + FormatReal(state.zoneRadius[i], 0, 2) +
                         " lies 1 mm or more beyond the mirror edge.");
    }
  }
}

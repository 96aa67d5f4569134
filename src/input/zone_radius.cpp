// Effective zone radii of a Couder-mask aperture.
#include "input/zone_radius.h"

#include <cmath>

ExtReal MeanZoneRadius(ExtReal r1, ExtReal r2) { return (r1 + r2) * 0.5L; }

ExtReal RmsZoneRadius(ExtReal r1, ExtReal r2) { return std::sqrt((r1 * r1 + r2 * r2) * 0.5L); }

ExtReal CarlinZoneRadius(ExtReal r1, ExtReal r2) {
  // For edges 30 and 40 the mean is 35 and the rms sqrt(1250), about 35.36, so the result is about
  // 35.18.
  return (MeanZoneRadius(r1, r2) + RmsZoneRadius(r1, r2)) * 0.5L;
}

ExtReal ZoneRadius(ExtReal r1, ExtReal r2, ZoneRadiusRule rule) {
  switch (rule) {
    case ZoneRadiusRule::mean:
      return MeanZoneRadius(r1, r2);
    case ZoneRadiusRule::rms:
      return RmsZoneRadius(r1, r2);
    case ZoneRadiusRule::carlin:
      // Leaves the switch for the final return, which also catches a value outside the
      // enumerators.
      break;
  }
  return CarlinZoneRadius(r1, r2);
}

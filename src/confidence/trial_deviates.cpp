/*
 * Draws one trial's reading errors from a scatter and adds them to the base readings. Each draw
 * depends on its key alone, so trials can run in any order.
 */
#include "confidence/trial_deviates.h"

void DrawDeviates(const ReadingScatter& scatter, std::uint64_t seed, std::uint64_t trial,
                  DeviateStream normal, DeviateStream chiSquare, RealArray1& d) {
  const int zones = scatter.zoneCount;
  d.assign(zones);
  const int nu = scatter.zoneDegreesOfFreedom;
  // Zones count from 1, so key 0 keeps the shared draw apart from the zones' own.
  const ExtReal shared = scatter.perZone ? 1.0L : StudentScale({seed, trial, 0, chiSquare}, nu);
  ExtReal sum = 0.0L;
  for (int z = 1; z <= zones; ++z) {
    const auto zone = std::uint64_t(z);
    const ExtReal scale =
        scatter.perZone ? StudentScale({seed, trial, zone, chiSquare}, nu) : shared;
    const ExtReal t = NormalDeviate({seed, trial, zone, normal}, 0) * scale;
    d[z] = scatter.standardError[std::size_t(z - 1)] * t;
    sum += d[z];
  }
  // A shift common to all zones means nothing when the zero is unknown.
  if (scatter.zero == ReadingZero::relative) {
    const ExtReal mean = sum / ExtReal(zones);
    for (int z = 1; z <= zones; ++z) d[z] = d[z] - mean;
  }
}

void AddDeviates(const RealArray1& base, const RealArray1& d, RealArray1& out) {
  out.assign(base.size());
  for (int z = 1; z <= base.size(); ++z) out[z] = base[z] + d[z];
}

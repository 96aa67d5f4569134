// Pooled and per-zone scatter of reading sets, by the residuals of the table
// of readings once the zone means (and for relative readings the set offsets)
// are taken out.
#include "confidence/reading_scatter.h"

#include <cmath>

namespace {

// The residuals r(z, s) of the table, zone after zone like the readings.
std::vector<ExtReal> Residuals(const ReadingTable& sets) {
  // The first pass gathers the zone, set and overall sums, and the second subtracts their means.
  // For two zones read in two sets as (1, 3) and (2, 6), the zone means are 2 and 4, the set means
  // 1.5 and 4.5 and the overall mean 3.
  const int zones = sets.zoneCount;
  const int count = sets.setCount;
  std::vector<ExtReal> zoneMean(std::size_t(zones), 0.0L);
  std::vector<ExtReal> setMean(std::size_t(count), 0.0L);
  ExtReal overall = 0.0L;
  for (int z = 1; z <= zones; ++z) {
    for (int s = 1; s <= count; ++s) {
      zoneMean[std::size_t(z - 1)] += sets.At(z, s);
      setMean[std::size_t(s - 1)] += sets.At(z, s);
      overall += sets.At(z, s);
    }
  }
  for (ExtReal& m : zoneMean) m = m / ExtReal(count);
  for (ExtReal& m : setMean) m = m / ExtReal(zones);
  overall = overall / ExtReal(zones * count);

  std::vector<ExtReal> r(sets.values.size());
  for (int z = 1; z <= zones; ++z) {
    for (int s = 1; s <= count; ++s) {
      ExtReal value = sets.At(z, s) - zoneMean[std::size_t(z - 1)];
      // Zone mean and set mean each contain the overall mean, so taking out both removes it twice
      // and it is added back once: above, r(1, 1) = 1 - 2 - 1.5 + 3 = 0.5. Absolute readings stop
      // at 1 - 2 = -1, a shift common to a whole set counting as scatter.
      if (sets.zero == ReadingZero::relative) value = value - setMean[std::size_t(s - 1)] + overall;
      r[std::size_t(z - 1) * std::size_t(count) + std::size_t(s - 1)] = value;
    }
  }
  return r;
}

// The single-set case: one stated sigma serves every zone, and perZone keeps its default of false,
// so a trial drawn from this scatter shares one scale between the zones.
ReadingScatter FromRepeatability(const ReadingTable& sets, ExtReal repeatability) {
  ReadingScatter scatter;
  scatter.source = ScatterSource::repeatability;
  scatter.zero = sets.zero;
  scatter.zoneCount = sets.zoneCount;
  scatter.setCount = sets.setCount;
  scatter.pooledSigma = repeatability;
  scatter.pooledDegreesOfFreedom = kKnownSigma;
  scatter.zoneDegreesOfFreedom = kKnownSigma;
  scatter.zoneSigma.assign(std::size_t(sets.zoneCount), repeatability);
  scatter.standardError.assign(std::size_t(sets.zoneCount),
                               repeatability / std::sqrt(ExtReal(sets.setCount)));
  return scatter;
}

}  // namespace

std::optional<ReadingScatter> EstimateScatter(const ReadingTable& sets,
                                              std::optional<ExtReal> repeatability) {
  const int zones = sets.zoneCount;
  const int count = sets.setCount;
  if (zones < 1 || count < 1) return std::nullopt;
  if (count == 1) {
    if (!repeatability) return std::nullopt;
    return FromRepeatability(sets, *repeatability);
  }
  const bool relative = sets.zero == ReadingZero::relative;
  // With one zone the set mean is the reading itself, so every residual would be 0 and the divisor
  // Z - 1 too.
  if (relative && zones < 2) return std::nullopt;

  const std::vector<ExtReal> r = Residuals(sets);
  ReadingScatter scatter;
  scatter.zero = sets.zero;
  scatter.zoneCount = zones;
  scatter.setCount = count;
  scatter.pooledDegreesOfFreedom = relative ? (zones - 1) * (count - 1) : zones * (count - 1);

  std::vector<ExtReal> zoneSum(std::size_t(zones), 0.0L);
  ExtReal sum = 0.0L;
  for (int z = 1; z <= zones; ++z) {
    for (int s = 1; s <= count; ++s) {
      const ExtReal v = r[std::size_t(z - 1) * std::size_t(count) + std::size_t(s - 1)];
      zoneSum[std::size_t(z - 1)] += v * v;
      sum += v * v;
    }
  }
  // The guards above keep this divisor at 1 or more. The example's relative residuals are all 0.5
  // in size: their squares sum to 1 over 1 degree of freedom, so sigma is 1.
  scatter.pooledSigma = std::sqrt(sum / ExtReal(scatter.pooledDegreesOfFreedom));

  scatter.perZone = count >= kMinSetsForZoneSigma;
  scatter.zoneDegreesOfFreedom = scatter.perZone ? count - 1 : scatter.pooledDegreesOfFreedom;
  // Enters only the per-zone sigmas, since the pooled degrees of freedom already count Z - 1. Five
  // zones give 5 / 4.
  const ExtReal offsetShare = relative ? ExtReal(zones) / ExtReal(zones - 1) : 1.0L;
  const ExtReal rootSets = std::sqrt(ExtReal(count));
  for (int z = 1; z <= zones; ++z) {
    const ExtReal sigma =
        scatter.perZone ? std::sqrt(zoneSum[std::size_t(z - 1)] * offsetShare / ExtReal(count - 1))
                        : scatter.pooledSigma;
    scatter.zoneSigma.push_back(sigma);
    scatter.standardError.push_back(sigma / rootSets);
  }
  return scatter;
}

// The scatter of single readings, estimated from the differences between the
// reading sets of the same zones, and the standard error of each zone's
// combined reading (the mean over the sets) that follows from it.
#pragma once

#include <optional>
#include <vector>

#include "confidence/reading_table.h"
#include "numerics/ext_real.h"

// Degrees of freedom of a sigma that is known rather than estimated (a stated
// repeatability): its deviates are normal, not Student-t.
inline constexpr int kKnownSigma = 0;

// A zone's own sigma is estimated only from this many sets on; below, the
// sets of one zone say too little about it and every zone uses the pooled one.
inline constexpr int kMinSetsForZoneSigma = 5;

// Where the sigma of a scatter came from.
enum class ScatterSource { sets, repeatability };

struct ReadingScatter {
  ScatterSource source = ScatterSource::sets;
  ReadingZero zero = ReadingZero::absolute;
  int zoneCount = 0;
  int setCount = 0;
  // Sigma of one reading pooled over all zones (mm), with its degrees of
  // freedom (kKnownSigma for a stated repeatability).
  ExtReal pooledSigma = 0.0L;
  int pooledDegreesOfFreedom = kKnownSigma;
  // True when every zone uses its own sigma; zoneSigma then holds them and
  // zoneDegreesOfFreedom is theirs. Otherwise every zoneSigma is pooledSigma.
  bool perZone = false;
  std::vector<ExtReal> zoneSigma;  // [zone - 1], mm
  int zoneDegreesOfFreedom = kKnownSigma;
  // The standard error of each zone's combined reading, zoneSigma / sqrt(S).
  std::vector<ExtReal> standardError;  // [zone - 1], mm
};

// The scatter of `sets` (at least one zone and one set).
//
// Relative readings follow m(z, s) = mu(z) + a(s) + e: each set has an offset
// a(s) of its own, which the residuals of the two-way table remove,
// r = m - mean over s - mean over z + overall mean. The pooled variance is
// sum r^2 / ((Z - 1)(S - 1)). Absolute readings have no offset:
// r = m - mean over s, and sum r^2 / (Z (S - 1)).
// With kMinSetsForZoneSigma or more sets each zone has a sigma of its own, with
// S - 1 degrees of freedom: sum over s of r^2 / (S - 1), for relative readings
// scaled by Z / (Z - 1) because the offsets estimated from the same readings
// take that share of each zone's scatter.
// With one set there is no scatter to estimate: `repeatability` (mm), when
// given, is the sigma of one reading, known, and the standard error; without
// it there is no confidence statement (nullopt). With two or more sets the
// sets decide and `repeatability` is not used. Relative readings need two
// zones as well (nullopt otherwise).
std::optional<ReadingScatter> EstimateScatter(const ReadingTable& sets,
                                              std::optional<ExtReal> repeatability);

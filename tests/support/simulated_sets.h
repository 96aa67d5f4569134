// Simulated reading sets of a known mirror: the exact readings of its ray
// geometry, each set with its own zero (for relative readings) and normal
// noise of a known sigma, combined the way a sheet combines them. For tests
// of the statistics by calibration.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "confidence/reading_table.h"
#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "support/exact_mirror.h"

struct SimulationPlan {
  MirrorShape mirror;
  TestKind kind = TestKind::foucault;
  ExtReal sourceDistance = 0.0L;  // 0: moving source
  std::span<const ExtReal> zoneRadii;
  int sets = 1;
  ExtReal sigma = 0.0L;  // of one reading, mm, for axial and lateral alike
  // Relative axial readings: set s reads exact + offset(s) + noise, with the
  // offsets uniform in [-offsetSpread, offsetSpread]. Absolute: exact + noise.
  ReadingZero zero = ReadingZero::absolute;
  ExtReal offsetSpread = 0.0L;
};

struct SimulatedSets {
  // The input group as a reader fills it, with the combined readings: for
  // relative readings each set's mean over the zones taken out, the mean over
  // the sets, placed so that the mean over the zones is that of the exact
  // readings (a perfectly measured radius of curvature); for absolute
  // readings the mean over the sets. Lateral readings are always absolute.
  ReductionState measurement;
  ReadingTable axial;
  ReadingTable lateral;  // caustic test only, else empty
};

// The small mirror that the calibrations draw their data sets from: 150 mm
// across, R 1500 mm, seven zones, `sets` sets of relative readings with a
// sigma of 0.05 mm and zeros within 5 mm, Foucault with a moving source.
inline constexpr std::array<ExtReal, 7> kSmallMirrorZones = {12.0L, 24.0L, 35.0L, 45.0L,
                                                             54.0L, 62.0L, 70.0L};
SimulationPlan SmallMirrorPlan(ExtReal conicConstant, int sets);

// One data set drawn with std::mt19937_64 seeded with `seed` (a generator
// independent of the program's own).
SimulatedSets SimulateSets(const SimulationPlan& plan, std::uint64_t seed);

// The noise-free measurement: the exact readings themselves.
ReductionState ExactMeasurement(const SimulationPlan& plan);

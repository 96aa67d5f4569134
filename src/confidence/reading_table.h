// The readings of every zone in every reading set (pass, or diameter) of one
// kind of reading, as the scatter between the sets is estimated from them.
#pragma once

#include <vector>

#include "numerics/ext_real.h"

// How the readings of a set are referred: absolute readings are distances
// from the mirror; relative readings have an unknown zero of their own in
// every set (each pass of the micrometer starts from its own zero).
enum class ReadingZero { absolute, relative };

// zoneCount x setCount readings in mm, zone after zone: the reading of zone z
// in set s (both from 1) at (z - 1) setCount + (s - 1).
struct ReadingTable {
  ReadingZero zero = ReadingZero::absolute;
  int zoneCount = 0;
  int setCount = 0;
  std::vector<ExtReal> values;

  ExtReal At(int zone, int set) const {
    return values[std::size_t(zone - 1) * std::size_t(setCount) + std::size_t(set - 1)];
  }
};

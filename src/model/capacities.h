// How much a reduction holds: texts, zones and the radial grid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "numerics/ext_real.h"

// A text of the program holds at most this many characters.
inline constexpr std::size_t kMaxTextLength = 255;

// The first kMaxTextLength characters of text.
inline std::string ToText(std::string_view text) {
  return std::string(text.substr(0, kMaxTextLength));
}

// A measurement file is a few kilobytes even with the most zones; past this
// size it is not one, and reading stops there (a device that never ends, a
// wrong file).
inline constexpr std::size_t kMaxMeasurementFileBytes = std::size_t(1) << 20;

// The zone arrays, knot vectors and the fit matrix are sized from the file up
// to kMaxZones zones (the matrix then takes 1 MB); the radial grid from the
// mirror up to kMaxOuterRadius, whose 1 mm grid has 2501 points.
inline constexpr int kMaxZones = 250;
inline constexpr ExtReal kMaxOuterRadius = 2500.0L;

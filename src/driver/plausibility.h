// Whether a reduction looks like a telescope mirror read as the file format
// asks: readings that are distances from the mirror in mm, growing away from
// it. Each check has a threshold drawn from the optics of such mirrors, so a
// well-made mirror of any size, read by any test, passes all of them.
#pragma once

#include <string>
#include <vector>

#include "input/measurement_reader.h"
#include "model/reduction_state.h"

// One warning: its line of the measurement file (0 for the file as a whole)
// and its text, with the reason and what to check.
struct PlausibilityWarning {
  int line = 0;
  std::string text;
};

// No telescope mirror is faster than f/1: its focal length is at least its
// diameter.
inline constexpr ExtReal kFastestFocalRatio = 1.0L;

// The readings alone. Every axial reading is the distance from the mirror to a
// centre of curvature, a caustic point or the image of a source, none nearer
// than the focus; a mirror slower than f/1 has its focus more than its
// diameter away. So the smallest axial reading below the mirror diameter is a
// reading from some other zero (a micrometer's), or in inches: one warning, on
// the line of that reading. Reads outerRadius, zoneCount and capX.
std::vector<PlausibilityWarning> CheckReadings(const ReductionState& state,
                                               const MeasurementLines& lines);

// The results of a complete reduction (surface errors still in mm, as the
// surface pass leaves them). In this order:
//  - a focal length not above 0, or below kFastestFocalRatio times the
//    diameter: the readings do not describe a telescope mirror;
//  - a conic constant well above 0 (b > 0.25, flatter than a sphere towards
//    the edge, where every mirror on its way from the sphere to the
//    paraboloid lies between 0 and -1, and beyond the scatter of a sphere's
//    fit) together with a P-V wavefront error above the quarter-wave goal:
//    the scale likely runs the wrong way, which turns b into -b;
//  - an RMS wavefront error above one wave: the Strehl ratio is then zero to
//    every shown digit and the wave fractions and far field mean little.
// Reads outerRadius, focalLength, conicB, errorMax, errorMin, rmsDeviation.
std::vector<PlausibilityWarning> CheckResults(const ReductionState& state);

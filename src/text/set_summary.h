// The console block that shows every reading set reduced alone, after the
// final summary, so that the scatter between passes, or the difference between
// two diameters, is seen beside the combined result.
#pragma once

#include <string>
#include <vector>

#include "numerics/ext_real.h"

// The figures of one set's own reduction.
struct SetFigures {
  std::string label;
  bool reduced = false;         // false: the set's readings do not reduce alone
  ExtReal focalLength = 0.0L;   // mm, of the best-fit parabola
  ExtReal conicB = 0.0L;        // conic constant of the geometric conic fit
  ExtReal peakToValley = 0.0L;  // surface error, mm
  ExtReal rmsDeviation = 0.0L;  // surface error, mm
  ExtReal strehlRatio = 0.0L;
};

// An empty line, "Each reading set reduced alone:", then one line per set:
//   "<label>: focal length F mm, conic b, P-V p wave, RMS q wave, Strehl s"
// with F to 1 decimal, b to 2, the wavefront errors (twice the surface errors)
// in waves of 550 nm to 3 decimals and s to 3, as the summary rounds them; or,
// for a set that did not reduce, "<label>: does not reduce alone".
std::vector<std::string> SetSummaryLines(const std::vector<SetFigures>& sets);

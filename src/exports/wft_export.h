// The wavefront error as the square text grid that interferometry analysis
// tools read: the radial profile spun about the axis.
#pragma once

#include <string>

#include "results/run_results.h"

// The pupil radius of the grid in pixels; the grid is 2 kWftPupilPixels + 5
// values square, the pupil centred on its middle pixel.
inline constexpr int kWftPupilPixels = 200;

// The grid side for kWftPupilPixels.
inline constexpr int kWftGridSize = 2 * kWftPupilPixels + 5;

// The file: the width and the height on a line each; then the values, one a
// line, the top row of the picture first and each row left to right; then the
// trailer lines "outside ellipse C C P P" (the pupil, C the centre pixel and P
// kWftPupilPixels), "obstruction ellipse C C H H" (only for a mirror with a
// hole, H its radius in pixels), "DIAM d" (mm), "ROC r" (the reference's
// vertex radius, mm), "Lambda 550" (nm) and the two lines that
// mark the grid as nulled already ("Do Not use null1" and "nulled"), so the
// reading tool does not take the paraboloid off a second time.
//
// A value is the wavefront error in waves of 550 nm, twice the surface
// deviation from the reference: with `reference` quoted and the figures to
// quote at hand (results.quoted, on the profile's grid), that of the figures
// to quote (the least-squares paraboloid, or the target conic, with the
// method's own error taken out), and ROC its vertex radius; else, and with
// `reference` classic, the best-fit parabola's. Positive where the surface is high,
// linear between the grid samples of the profile at the pixel's radius
// (r_px a / P mm). Pixels outside the mirror or inside its hole hold 0; a
// value inside that would be exactly 0 is written as 1e-9 instead, since the
// reading tools take an exact 0 for a missing point. Six significant digits,
// "." decimal point, lines ended by LF.
enum class WftReference : bool { classic, quoted };
std::string WftExport(const RunResults& results, WftReference reference = WftReference::quoted);

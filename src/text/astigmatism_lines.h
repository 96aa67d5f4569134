// The console block of the astigmatism that readings along several diameters
// show, or the one line that says why they cannot show it.
#pragma once

#include <string>
#include <vector>

#include "model/diameter_astigmatism.h"

// Nothing when the sheet asks nothing (astigmatism.asked false). Else an
// empty line and either the one line of cannotInfer, or
//   "Astigmatism from N diameters read from one zero (A, B, ... deg):"
//   "  P wave P-V of wavefront (80 %: L .. H), axis X deg (80 %: ..), where
//    the surface curves most"                       (P "at least P" for two)
//   "  the least astigmatism these readings could show: D wave (...)"
// and for two diameters the line of the axis they are blind to. Waves to 3
// decimals, degrees to 0.
std::vector<std::string> AstigmatismLines(const DiameterAstigmatism& astigmatism);

// The MTF of a run as the exports give it: against the reference of an
// evaluation (the best-fit parabola, or a target conic), at s = 0, 0.02, ...,
// 1, with the contrast lost at s = 0.2 and 0.5.
#pragma once

#include <vector>

#include "images/mtf.h"
#include "model/reduction_state.h"

struct RunMtf {
  std::vector<MtfPoint> curve;  // empty for a grid of fewer than two samples
  ExtReal contrastLoss02 = 0.0L;
  ExtReal contrastLoss05 = 0.0L;
};

// The MTF from the radial grid and the surface error against the
// evaluation's reference.
RunMtf MtfAgainst(const Profile& grid, const Evaluation& against);

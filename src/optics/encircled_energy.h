// How much of a perfect annular mirror's light its diffraction pattern holds
// within each radius of the far-field table.
#pragma once

#include <vector>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "numerics/workspace.h"

// The share (0 to 1) of all the light of the perfect pattern of the annulus
// b..a that falls within focal-plane radius v, for v = 0, 0.2, ..., 19.6 (the
// rows of the far-field table, 99 values). With the intensity normalised to 1
// at the centre, half the energy integral within v is 1 - J0(v)^2 - J1(v)^2
// for a full disc and the far field's Simpson sum of intensity times v (step
// 0.1) for an annulus; the whole pattern holds 1 / (1 - eps^2) on that scale,
// eps = b / a, so the share is (1 - eps^2) times the half integral. Reads
// outerRadius and innerRadius; the Bessel evaluations move ws's hint only.
std::vector<ExtReal> PerfectEncircledEnergy(const Measurement& mirror, NumericsWorkspace& ws);

// The Strehl ratio of the measured mirror: the central intensity of its
// diffraction pattern relative to that of a perfect mirror of the same annulus.
#pragma once

#include "model/reduction_state.h"
#include "numerics/ext_real.h"

// (2 / (a^2 - b^2))^2 (pupilCosSum^2 + pupilSinSum^2), a = outerRadius and
// b = innerRadius. Since (a^2 - b^2) / 2 is the integral of y dy over the
// annulus, this is the squared modulus of the area-weighted mean of the
// complex amplitude exp(i K e): 1 for a perfect surface, smaller otherwise.
// Reads outerRadius, innerRadius, pupilCosSum and pupilSinSum; needs a != b.
ExtReal StrehlRatio(const ReductionState& state);

// The same for the evaluation `against` a reference, on the annulus of
// `mirror`.
ExtReal StrehlRatio(const Measurement& mirror, const Evaluation& against);

// The same normalisation applied to any pair of pupil integrals (P, Q): the
// intensity relative to the perfect mirror's centre. StrehlRatio is this at
// (pupilCosSum, pupilSinSum).
ExtReal RelativeIntensity(const Measurement& mirror, ExtReal p, ExtReal q);

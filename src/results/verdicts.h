// The figures of merit in words, against the criteria a mirror maker is held
// to: the conic against the paraboloid, the wavefront against a quarter wave
// P-V and 1/13.4 wave RMS, the Strehl ratio against 0.8.
#pragma once

#include <string>

#include "numerics/ext_real.h"

// Within +-0.05 of the paraboloid's -1 (both bounds included) the conic is
// "within ±0.05 of a paraboloid"; a constant above -0.95 is "under-corrected",
// one below -1.05 "over-corrected".
std::string ConicVerdict(ExtReal conicConstant);

// The correction as a percentage of a paraboloid's: -100 K.
ExtReal CorrectionPercent(ExtReal conicConstant);

// "meets λ/4" when the P-V wavefront error in waves is at most 1/4, else
// "exceeds λ/4".
std::string PeakToValleyVerdict(ExtReal pvWaves);

// "meets λ/13.4" when the RMS wavefront error in waves is at most 1/13.4,
// else "exceeds λ/13.4".
std::string RmsVerdict(ExtReal rmsWaves);

// "diffraction-limited" for a Strehl ratio of at least 0.8, else "below the
// diffraction limit".
std::string StrehlVerdict(ExtReal strehl);

// An error in waves as the fraction "1/x" with one decimal; "0" for an error
// of 0 (no fraction of a wave), as the console summary shows it.
std::string WaveFractionText(ExtReal waves);

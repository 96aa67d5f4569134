// The units and criteria every optical figure is given in: light of 550 nm,
// surface errors in mm (nm where shown), wavefront errors in waves (twice the
// surface error, as reflection doubles it), and the criteria a mirror maker is
// held to.
#pragma once

#include "numerics/ext_real.h"

// The wavelength of every optical figure, mm (550 nm).
inline constexpr ExtReal kWavelengthMm = 0.00055L;
// A surface error of half a wavelength is one wave of wavefront error, mm.
inline constexpr ExtReal kHalfWaveMm = 0.000275L;
inline constexpr ExtReal kNanometresPerMm = 1000000.0L;
// An inch, exactly, for sheets and gratings given in inches.
inline constexpr ExtReal kMmPerInch = 25.4L;
// The phase factor of a surface error in mm: 4 pi / lambda for 550 nm light,
// since reflection doubles the error in the wavefront.
inline constexpr ExtReal kPhasePerMm = 22847.946571562134L;

// The criteria: a P-V wavefront error of at most a quarter wave (λ/4), an RMS
// of at most 1/13.4 wave (λ/13.4), a Strehl ratio of at least 0.8
// (diffraction-limited).
inline constexpr ExtReal kQuarterWave = 0.25L;
inline constexpr ExtReal kRmsGoalDivisor = 13.4L;
inline constexpr ExtReal kDiffractionLimitedStrehl = 0.8L;

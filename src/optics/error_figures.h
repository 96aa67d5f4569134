// A surface error in nm and what it means over part of the mirror: its P-V
// and RMS, in waves of wavefront, and the Strehl ratio.
#pragma once

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// P-V and RMS of the surface, in waves of wavefront (twice the surface), and
// the Strehl ratio.
struct ErrorFigures {
  ExtReal pvNm = 0.0L;   // surface
  ExtReal rmsNm = 0.0L;  // surface
  ExtReal pvWaves = 0.0L;
  ExtReal rmsWaves = 0.0L;
  ExtReal strehl = 1.0L;
};

// The figures of a P-V and an RMS of surface in mm, and a Strehl ratio.
ErrorFigures InWaves(ExtReal pvMm, ExtReal rmsMm, ExtReal strehl);

// The error figures of the samples e[0..M] (mm) of the grid of `grid` over
// [inner, outer]: P-V the largest minus the smallest error over the region
// (the error linear between grid samples, its values at the region's ends
// included), RMS the area-weighted RMS about its area-weighted mean, Strehl
// |integral exp(i k e) r dr|^2 / (integral r dr)^2, both by the trapezoid
// rule on those samples.
ErrorFigures ErrorFiguresOver(const Profile& grid, const RealArray0& e, ExtReal inner,
                              ExtReal outer);

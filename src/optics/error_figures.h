// A surface error in nm and what it means over part of the mirror: its P-V
// and RMS, in waves of wavefront, and the Strehl ratio.
#pragma once

#include <vector>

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

// What ErrorFiguresOver takes from the grid and the region alone, the same
// for every error on that grid: the samples' places (the region's two ends,
// read linearly between the grid points around them, and the grid points
// between), their weights and the area, formed with ErrorFiguresOver's
// operations. Errors on one grid (every trial's) are then summed without
// forming the samples' places again.
struct ErrorSamplePlan {
  // A sample: the error at grid point `index`, or where `between`, the error
  // linear between index - 1 and index at the fraction t (LinearAt's form).
  struct Sample {
    int index = 0;
    bool between = false;
    ExtReal t = 0.0L;
    ExtReal weight = 0.0L;  // 0: a sample that counts for the extremes alone
  };
  std::vector<Sample> samples;
  ExtReal area = 0.0L;
};

ErrorSamplePlan PlanErrorSamples(const Profile& grid, ExtReal inner, ExtReal outer);

// ErrorFiguresOver(grid, e, inner, outer) for the plan of that grid and
// region: the same bits.
ErrorFigures ErrorFiguresOver(const ErrorSamplePlan& plan, const RealArray0& e);

// One row of the surface table: the radius, the measured height, the fitted
// readings, the readings the best-fit parabola would give, and the error.
#pragma once

#include "numerics/ext_real.h"

struct SurfaceRow {
  ExtReal y = 0.0L;      // zone radius, mm
  ExtReal x = 0.0L;      // surface height, mm
  ExtReal fitX = 0.0L;   // fitted axial reading minus the vertex radius of curvature, mm
  ExtReal fitY = 0.0L;   // fitted lateral reading (caustic test), else 0, mm
  ExtReal pCapX = 0.0L;  // axial reading of the best-fit parabola (minus R where stated), mm
  ExtReal pCapY = 0.0L;  // lateral reading of the best-fit parabola, mm
  ExtReal delX = 0.0L;   // surface error, nm
};

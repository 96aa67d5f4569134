// Primary astigmatism as readings along several diameters show it: a surface
// term A·r²·cos 2(θ − θ0) makes the mirror's curvature along the diameter at θ
// differ by A·cos 2(θ − θ0), which moves every reading of that diameter by
// the same amount (about −2·A·R²·cos 2(θ − θ0) in the knife-edge test), so it
// is seen only in the offsets between diameters read from one zero.
#pragma once

#include <string>
#include <vector>

#include "numerics/ext_real.h"

struct DiameterAstigmatism {
  // The sheet names diameters (an angle per set) or says shared_zero: only
  // then is anything said of astigmatism.
  bool asked = false;
  // Why these readings cannot show astigmatism, one line; empty when they can.
  std::string cannotInfer;
  std::vector<ExtReal> anglesDegrees;  // the distinct diameters, in [0, 180)
  // Two diameters see only the astigmatism whose axis lies along one of
  // them (or at 90° to it) in one direction; that along their bisectors is
  // invisible to them.
  bool oneComponent = false;
  ExtReal blindAxisDegrees = 0.0L;  // oneComponent: an axis they cannot see, [0, 90)
  // The surface coefficients of A·r²·cos 2(θ − θ0) = r²·(p cos 2θ + q sin 2θ), 1/mm.
  ExtReal p = 0.0L;
  ExtReal q = 0.0L;
  // The wavefront's P-V (twice the surface's 2·A·a²) in waves of 550 nm, and
  // the axis θ0 in [0, 180) degrees: the diameter along which the surface
  // curves most (its radius of curvature is shortest there).
  ExtReal pvWaves = 0.0L;
  ExtReal axisDegrees = 0.0L;
  // From the scatter of the readings about the fitted model: its standard
  // deviation of one reading (mm) and degrees of freedom; 0 when there are
  // none left to judge it (then no interval).
  ExtReal sigmaMm = 0.0L;
  int degreesOfFreedom = 0;
  bool hasInterval = false;
  ExtReal pvLow95 = 0.0L, pvLow80 = 0.0L, pvHigh80 = 0.0L, pvHigh95 = 0.0L;  // waves
  ExtReal axisLow80 = 0.0L, axisHigh80 = 0.0L;  // degrees about axisDegrees (may pass 0 or 180)
  // The P-V that the scatter alone exceeds in 5 % of data sets: astigmatism
  // smaller than this is not told from noise by these readings.
  ExtReal detectionPvWaves = 0.0L;
};

// The figures a mirror maker can quote: the mirror against its reference
// surface (the least-squares paraboloid, or the target conic when one is
// named) with the reduction's own error taken out, over the part of the
// mirror that was measured, with one conic constant and one verdict each.
// The classic figures (against the best-fit parabola, the method's error
// left in) stand beside them in every output that shows these.
#pragma once

#include <string>
#include <vector>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "optics/error_figures.h"
#include "optics/target_conic.h"
#include "optics/target_correction.h"

// Where the mirror was measured: from the first mask edge (or the first zone
// when no edges are given) to the outer mask edge (or the last zone), mm.
struct MeasuredRegion {
  ExtReal inner = 0.0L;
  ExtReal outer = 0.0L;
  bool fromMaskEdges = false;
  // A mask that starts above the axis on a mirror without a hole: the centre
  // was not measured.
  bool centreUnmeasured = false;
};

// The region of a measurement with the mask edges `edges` (mm, increasing;
// empty where the zones were given as radii), within the annulus; the whole
// annulus where that leaves no width (a single zone given as a radius).
MeasuredRegion RegionOf(const Measurement& measurement, const std::vector<ExtReal>& edges);

struct PolishZone {
  ExtReal radius = 0.0L;    // mm
  ExtReal heightNm = 0.0L;  // surface above the reference, nm
};

struct QuotedFigures {
  // The reference surface.
  bool paraboloid = true;  // the least-squares paraboloid, else the target conic
  ExtReal referenceConic = -1.0L;
  ExtReal vertexRadius = 0.0L;  // mm
  ExtReal focalLength = 0.0L;   // mm, half the vertex radius
  // The reduction's own error on the reference over the measured region,
  // less the focus and piston a refitted reference absorbs: taken out of
  // every figure below.
  ExtReal methodErrorPvNm = 0.0L;
  ExtReal methodErrorRmsNm = 0.0L;
  MeasuredRegion region;
  ErrorFigures measured;    // over the measured region
  ErrorFigures wholePupil;  // over the whole annulus, the extrapolated stretches included
  // The mirror's conic constant: the conic with its constant free fitted to
  // the profile without the method's error, as the reference is.
  ExtReal conicConstant = -1.0L;
  // |K - K0| that keeps the Strehl ratio at or above 0.8 for this mirror.
  ExtReal conicTolerance = 0.0L;
  std::string conicVerdict;  // "on target", "under-corrected", "over-corrected"
  std::string pvVerdict;
  std::string rmsVerdict;
  std::string strehlVerdict;
  std::vector<PolishZone> polish;  // the zones standing highest, highest first
  // The surface against the reference at every grid sample [0..M], nm: what
  // the deviation chart draws.
  std::vector<ExtReal> deviationNm;
  // Set where the confidence statement cannot tell the error from noise:
  // then there is nothing to polish.
  bool withinNoise = false;
  // What the trials of the confidence statement need to find the figures of
  // their own readings: the reference as fitted, the free-K conic, and the
  // method's error on the reference [0..M], mm.
  ConicProfile referenceFit;
  ConicProfile bestFit;
  RealArray0 methodError;
};

// The figures of the mirror of `state` against the evaluated `reference`
// (its fit converged) with the correction found against it, over `region`:
// P-V the largest minus the smallest surface error over the region (the
// error linear between grid samples, its values at the region's ends
// included), RMS the area-weighted RMS about its area-weighted mean, Strehl
// |integral exp(i k e) r dr|^2 / (integral r dr)^2, both by the trapezoid rule
// on those samples; the whole pupil's are the reference evaluation's own.
QuotedFigures QuoteFigures(const ReductionState& state, const TargetEvaluation& reference,
                           const TargetCorrection& correction, const MeasuredRegion& region);

// One reduction of the Monte Carlo: the measurement with readings of the
// trial's own, reduced and evaluated without the plot file and the far field,
// with a failure returned instead of ending the run.
#pragma once

#include <optional>

#include "images/transfer_rules.h"
#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// What a trial contributes: the figures of merit, and the parabola and the
// surface error on the grid that the noise floor and the band are made from.
struct TrialFigures {
  ExtReal focalLength = 0.0L;      // mm
  ExtReal vertexRadius = 0.0L;     // of the conic fit, mm
  ExtReal conicConstant = 0.0L;    // of the conic fit
  ExtReal peakToValley = 0.0L;     // surface error, mm
  ExtReal rms = 0.0L;              // surface error, mm
  ExtReal strehl = 0.0L;           // by the pupil integral
  ExtReal parabolaC2 = 0.0L;       // best-fit parabola z = c0 + c2 r^2
  ExtReal curvatureRadius = 0.0L;  // of the best-fit parabola, mm
  // The share of the perfect mirror's contrast lost at s = 0.2 and 0.5
  // (QuotedContrastLosses); filled on request only, NaN if not finite.
  ExtReal contrastLoss02 = 0.0L;
  ExtReal contrastLoss05 = 0.0L;
  RealArray0 surfaceError;  // [0..profileLast], mm; filled on request only
};

// What a trial computes beyond the figures of merit.
struct TrialRequest {
  bool keepSurfaceError = false;  // TrialFigures::surfaceError, for the band
  bool contrastLoss = false;      // TrialFigures::contrastLoss02 and 05
  // No Strehl ratio (TrialFigures::strehl NaN, not asked to be finite): the
  // evaluation by TryReduceAndEvaluateSurfaceError, which fails where the
  // whole one fails once the measurement's own evaluation has succeeded.
  bool noStrehl = false;
  // Where the contrast losses take their quadrature rules from, shared by the
  // trials (the same bits as rules of their own, made once); null for rules
  // of the trial's own.
  TransferRules* rules = nullptr;
};

// Reduces and evaluates the measurement in `scratch`, made a fresh record
// (MeasurementOf) of the input group of `measurement` (which may itself be
// reduced) with the axial readings capX[1..zoneCount] and the lateral readings
// capY[1..zoneCount] in place of its own: TryReduceAndEvaluate, the far field
// left out and the surface rows discarded. `scratch` is the caller's work
// record; its earlier contents do not matter, and afterwards it holds the
// trial's reduction.
//
// The contrast losses do not decide whether the trial succeeds: a trial whose
// figures of merit are finite counts for them whatever its contrast, so
// asking for the losses cannot move the other figures' intervals.
//
// The floating-point traps are masked meanwhile, so a trial that meets a zero
// divisor, the root of a negative number or an overflow comes back failed
// instead of ending the run: such a trial, one whose reading fit fails, and
// one with a figure that is not finite return nullopt. The traps and flags of
// the calling thread are as before on return. Reads only `measurement`, capX
// and capY, so any number of threads may share them, each with a scratch
// record of its own.
std::optional<TrialFigures> ReduceTrial(const ReductionState& measurement, const RealArray1& capX,
                                        const RealArray1& capY, TrialRequest request,
                                        ReductionState& scratch);

// The contrast losses of TrialRequest::contrastLoss into `figures`, for the
// record `reduced` that ReduceTrial left: what ReduceTrial with the request
// adds to the figures it returns, for a caller that wants them later.
void AddContrastLosses(const ReductionState& reduced, TransferRules* rules, TrialFigures& figures);

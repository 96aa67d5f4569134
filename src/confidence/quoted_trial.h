// The figures to quote of one trial of the confidence statement, and their
// spread over the trials: the trial's profile less the method's error found
// once on the measured readings, against the reference refitted to it, over
// the measured region.
//
// The method's error is that of the reference's exact readings at the zones,
// which a trial moves only through the reference's small change of vertex
// radius: a change of second order beside the noise, so the error found once
// stands for every trial, and a trial costs two short conic fits and one pass
// of the error figures instead of another reduction.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "confidence/pointwise_band.h"
#include "model/confidence_summary.h"
#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "optics/conic_profile_fit.h"
#include "optics/error_figures.h"

// What the trials take from the measured readings' figures to quote, made
// once (MakeQuotedTrialReference): the method's error, the two fits'
// heights at the grid, and the rows that turn a trial's residual from them
// into the fits' steps.
struct QuotedTrialReference {
  RealArray0 methodError;  // the method's error on the reference [0..M], mm
  ExtReal inner = 0.0L;    // the measured region, mm
  ExtReal outer = 0.0L;
  RealArray0 referenceZ;   // the reference as fitted, at the grid
  RealArray0 stepOffset;   // its height offset's step per unit of residual at each point
  RealArray0 stepRadius;   // its vertex radius's
  RealArray0 slopeRadius;  // d height / d vertex radius of the reference at the grid
  RealArray0 bestZ;        // the conic with its constant free, at the grid
  RealArray0 stepConic;    // its conic constant's step per unit of residual
  ExtReal bestConic = 0.0L;
  // The error figures' samples over the region on the grid, the same in every
  // trial, and the faults forming them raised (raised again by each trial, as
  // when each formed them).
  ErrorSamplePlan samples;
  int samplesRaised = 0;
};

// The reference of the trials from the grid of the measured readings'
// reduction `reduced`, the reference as fitted to its profile less the
// method's error (its constant held), the conic with its constant free
// fitted to the same, the method's error [0..M] and the measured region.
// Each trial's fits are then one Gauss-Newton step from these, with their
// Jacobian: the area-weighted normal equations of FitConicProfile (PupilWeights
// times r), solved here once. False where those equations are singular or
// the grid is not the method error's.
bool MakeQuotedTrialReference(const ReductionState& reduced, const ConicProfile& reference,
                              const ConicProfile& bestFit, const RealArray0& methodError,
                              ExtReal inner, ExtReal outer, QuotedTrialReference& made);

// One trial's figures to quote; surface errors in mm.
struct QuotedTrialFigures {
  ExtReal peakToValley = 0.0L;
  ExtReal rms = 0.0L;
  ExtReal strehl = 1.0L;
  ExtReal conicConstant = 0.0L;
  RealArray0 deviation;  // the surface against the reference [0..M], mm; on request
};

// The figures to quote of the reduced trial `trial` (on the reference's
// grid): d = profileZ - methodError less the fitted reference, the
// reference's offset and radius moved by the step of d, e = d less that
// step's change of height; P-V, RMS and Strehl of e by ErrorFiguresOver over
// [inner, outer]; the conic constant bestConic moved by its step of
// profileZ - methodError - bestZ. The steps are of the order of the noise,
// and what one step leaves of the least-squares fit is of their square.
// Nullopt where the grid is not the reference's or a figure is not finite
// (the traps masked meanwhile). Reads only its arguments.
std::optional<QuotedTrialFigures> QuoteTrial(const QuotedTrialReference& reference,
                                             const Profile& trial, bool keepDeviation);

// The summary of the trials' figures to quote: summary's quoted spreads from
// the trials' figures (one entry per trial, none where it failed), their
// measured values those of `reduced` (the measured readings' reduction), and
// the quoted band (10 % and 90 % pointwise quantiles of the trials that kept
// their deviation, on summary.bandRadius's grid, which is reduced's). The
// constructor quotes the measured readings and leaves hasQuoted false where
// they give no figures to quote; AddTasks then appends the spreads and the
// band as tasks for one batch of the pool with the summary's other work,
// which fill the summary as they run. Holds references to its arguments.
class QuotedTrialsSummary {
 public:
  QuotedTrialsSummary(const QuotedTrialReference& reference, const ReductionState& reduced,
                      std::span<const std::optional<QuotedTrialFigures>> trials,
                      ConfidenceSummary& summary);
  void AddTasks(std::vector<std::function<void()>>& tasks);

 private:
  std::span<const std::optional<QuotedTrialFigures>> trials_;
  ConfidenceSummary& summary_;
  std::optional<QuotedTrialFigures> measured_;
  std::vector<const RealArray0*> kept_;
  std::optional<PointwiseBandTasks> band_;
};

// A trial's figures to quote from the method's error found once.
#include "confidence/quoted_trial.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <utility>

#include "confidence/quantile.h"
#include "model/optical_units.h"
#include "optics/error_figures.h"
#include "optics/pupil_quadrature.h"
#include "runtime/fp_traps.h"

namespace {

// The deviation is not looked at, so a trial's acceptance rests on its four figures alone.
bool Finite(const QuotedTrialFigures& q) {
  return std::isfinite(q.peakToValley) && std::isfinite(q.rms) && std::isfinite(q.strehl) &&
         std::isfinite(q.conicConstant);
}

// Rows of A^-1 J^T W for the n x n normal equations A = J^T W J of the
// columns `columns` (each [0..M]) with the weights `weight`; false when A is
// singular. Gauss-Jordan with partial pivoting on an n x (n + M + 1) array.
bool SolveRows(const std::vector<const RealArray0*>& columns, const RealArray0& weight,
               std::vector<RealArray0>& rows) {
  // Each row of `a` holds a row of A followed by the matching row of J^T W. The elimination that
  // turns the left part into the identity turns the right part into A^-1 J^T W, so the dot product
  // of rows[p] with a residual is the weighted least-squares step of parameter p.
  const std::size_t n = columns.size();
  const int points = weight.size();
  std::vector<std::vector<ExtReal>> a(n, std::vector<ExtReal>(n + std::size_t(points), 0.0L));
  for (std::size_t p = 0; p < n; ++p) {
    for (int i = 0; i < points; ++i) {
      const ExtReal wp = weight[i] * (*columns[p])[i];
      for (std::size_t q = 0; q < n; ++q) a[p][q] += wp * (*columns[q])[i];
      a[p][n + std::size_t(i)] = wp;
    }
  }
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < n; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    }
    // Written as a negated comparison so that a NaN pivot is refused along with a zero one. A
    // merely tiny pivot passes.
    if (!(std::fabs(a[pivot][c]) > 0.0L)) return false;
    std::swap(a[c], a[pivot]);
    const ExtReal inverse = 1.0L / a[c][c];
    for (ExtReal& v : a[c]) v *= inverse;
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      // Has to be a copy: the loop below overwrites a[r][c] when k reaches c.
      const ExtReal factor = a[r][c];
      if (factor == 0.0L) continue;
      for (std::size_t k = 0; k < a[r].size(); ++k) a[r][k] -= factor * a[c][k];
    }
  }
  rows.assign(n, RealArray0(points, 0.0L));
  for (std::size_t p = 0; p < n; ++p) {
    for (int i = 0; i < points; ++i) rows[p][i] = a[p][n + std::size_t(i)];
  }
  return true;
}

// The conic's heights and its derivatives by vertex radius and by conic
// constant at the grid, as FitConicProfile's Jacobian takes them.
void ConicColumns(const Profile& grid, const ConicProfile& conic, RealArray0& z, RealArray0& dR,
                  RealArray0& dK) {
  // heightOffset enters only the heights. Its derivative is 1 everywhere, which the caller
  // supplies as a column of ones. For example, r = 100, vertexRadius = 2000 and conicConstant = -1
  // give q = 1, zc = 2.5, dR = -0.00125 and dK = 0.0015625.
  const int points = grid.profileLast + 1;
  z.assign(points, 0.0L);
  dR.assign(points, 0.0L);
  dK.assign(points, 0.0L);
  for (int i = 0; i < points; ++i) {
    const ExtReal r = grid.profileR[i];
    const ExtReal bigR = conic.vertexRadius;
    // Where r lies beyond the conic's edge the root's argument is negative: the result is NaN and
    // the invalid flag is raised.
    const ExtReal q = std::sqrt(1.0L - (1.0L + conic.conicConstant) * (r * r) / (bigR * bigR));
    const ExtReal zc = r * r / (bigR * (1.0L + q));
    z[i] = conic.heightOffset + zc;
    dR[i] = -zc / (bigR * q);
    dK[i] = zc * zc / (2.0L * bigR * q);
  }
}

// Refits a trial by one linear step from the measured readings' fits instead of iterating a new
// fit, so the cost is two passes over the grid plus the error figures. Relies on QuoteTrial to
// mask the traps and to clear and test the flags around it.
std::optional<QuotedTrialFigures> Quote(const QuotedTrialReference& reference, const Profile& trial,
                                        bool keepDeviation) {
  const int last = trial.profileLast;
  // Only the sizes are compared; that the trial's radii are those of the reference is the caller's
  // duty.
  if (last < 1 || reference.methodError.size() != last + 1) return std::nullopt;
  // The residuals from the two fits of the measured readings, and the three
  // steps' dot products with them summed on the way, each from i = 0 up as a
  // dot product of the whole arrays sums it: one pass over the grid, and the
  // residual from the conic with its constant free never stored.
  RealArray0 d(last + 1, 0.0L);
  ExtReal offset = 0.0L;
  ExtReal radius = 0.0L;
  ExtReal conic = 0.0L;
  for (int i = 0; i <= last; ++i) {
    const ExtReal z = trial.profileZ[i] - reference.methodError[i];
    const ExtReal di = z - reference.referenceZ[i];
    const ExtReal bi = z - reference.bestZ[i];
    d[i] = di;
    offset += reference.stepOffset[i] * di;
    radius += reference.stepRadius[i] * di;
    conic += reference.stepConic[i] * bi;
  }
  // Needs a second pass because both steps are sums over the whole grid. What stays in d is the
  // residual after the offset and the vertex radius are refitted with the reference's conic
  // constant held.
  for (int i = 0; i <= last; ++i) d[i] -= offset + radius * reference.slopeRadius[i];

  // The sampling plan is made once, outside the trials, so the faults it raised are raised again
  // here. QuoteTrial then drops the trial, just as if the plan had been made within it.
  if (reference.samplesRaised != 0) std::feraiseexcept(reference.samplesRaised);
  const ErrorFigures f = ErrorFiguresOver(reference.samples, d);
  QuotedTrialFigures q;
  q.peakToValley = f.pvNm / kNanometresPerMm;
  q.rms = f.rmsNm / kNanometresPerMm;
  q.strehl = f.strehl;
  q.conicConstant = reference.bestConic + conic;
  // Without keepDeviation no grid is handed over, and KeptDeviations passes the trial by on its
  // size.
  if (keepDeviation) q.deviation = std::move(d);
  return q;
}

// Failed trials are skipped, so the result can be shorter than `trials`, or empty, in which case
// SpreadOf gives the measured value with zeros.
std::vector<ExtReal> Values(std::span<const std::optional<QuotedTrialFigures>> trials,
                            ExtReal QuotedTrialFigures::*figure) {
  std::vector<ExtReal> values;
  values.reserve(trials.size());
  for (const auto& q : trials) {
    if (q) values.push_back((*q).*figure);
  }
  return values;
}

// The trials that kept their deviation on the whole grid 0..last.
std::vector<const RealArray0*> KeptDeviations(
    std::span<const std::optional<QuotedTrialFigures>> trials, int last) {
  // The pointers lead into the trials' own arrays, which must stay in place until the band's tasks
  // have run.
  std::vector<const RealArray0*> kept;
  for (const auto& q : trials) {
    if (q && q->deviation.size() == last + 1) kept.push_back(&q->deviation);
  }
  return kept;
}

}  // namespace

std::optional<QuotedTrialFigures> QuoteTrial(const QuotedTrialReference& reference,
                                             const Profile& trial, bool keepDeviation) {
  std::optional<QuotedTrialFigures> q;
  {
    // The traps are masked first, so that a fault in Quote leaves a flag instead of stopping the
    // program; the flags are then cleared, so that earlier work on this thread is not held against
    // the trial.
    const MaskedFloatingPointTraps masked;
    std::feclearexcept(FE_ALL_EXCEPT);
    q = Quote(reference, trial, keepDeviation);
    // Tested apart from the figures, since a fault can hide behind finite ones: a division by zero
    // gives an infinity, and dividing by that gives 0.
    if (std::fetestexcept(kFloatingPointFaults) != 0) q.reset();
  }
  // A quiet NaN already in the input passes through arithmetic without raising a flag, so the
  // figures are checked too.
  if (q && !Finite(*q)) q.reset();
  return q;
}

// `made` is assigned only on success; after a false return it is as the caller left it.
bool MakeQuotedTrialReference(const ReductionState& reduced, const ConicProfile& reference,
                              const ConicProfile& bestFit, const RealArray0& methodError,
                              ExtReal inner, ExtReal outer, QuotedTrialReference& made) {
  const int points = reduced.profileLast + 1;
  if (reduced.profileLast < 1 || methodError.size() != points) return false;
  const MaskedFloatingPointTraps masked;
  std::feclearexcept(FE_ALL_EXCEPT);
  RealArray0 weight = PupilWeights(reduced);
  // The factor r weights a point by the circumference of its ring, so a point at r = 0 has no say
  // in the fits.
  for (int i = 0; i < points; ++i) weight[i] *= reduced.profileR[i];
  const RealArray0 ones(points, 1.0L);

  QuotedTrialReference q;
  q.methodError = methodError;
  q.inner = inner;
  q.outer = outer;
  RealArray0 unusedK;
  ConicColumns(reduced, reference, q.referenceZ, q.slopeRadius, unusedK);
  std::vector<RealArray0> rows;
  // Two columns, because the conic constant is held in this fit: row 0 gives the offset step and
  // row 1 the radius step.
  if (!SolveRows({&ones, &q.slopeRadius}, weight, rows)) return false;
  q.stepOffset = rows[0];
  q.stepRadius = rows[1];
  RealArray0 bestR;
  RealArray0 bestK;
  ConicColumns(reduced, bestFit, q.bestZ, bestR, bestK);
  // `rows` is reused, which is why the first fit's rows were copied out above. Of this fit only
  // the conic row is kept, but the offset and radius columns must take part, since they change
  // that row.
  if (!SolveRows({&ones, &bestR, &bestK}, weight, rows)) return false;
  q.stepConic = rows[2];
  q.bestConic = bestFit.conicConstant;
  // Tested before the plan is made: a fault up to here refuses the reference, while one from
  // PlanErrorSamples is only recorded. As no fault is pending at this point, samplesRaised holds
  // the plan's alone.
  if (std::fetestexcept(kFloatingPointFaults) != 0) return false;
  q.samples = PlanErrorSamples(reduced, inner, outer);
  q.samplesRaised = std::fetestexcept(kFloatingPointFaults);
  made = std::move(q);
  return true;
}

QuotedTrialsSummary::QuotedTrialsSummary(const QuotedTrialReference& reference,
                                         const ReductionState& reduced,
                                         std::span<const std::optional<QuotedTrialFigures>> trials,
                                         ConfidenceSummary& summary)
    : trials_(trials), summary_(summary), measured_(QuoteTrial(reference, reduced, false)) {
  // The measured profile is quoted by the same path as a trial. If that fails, the summary is left
  // untouched and AddTasks adds nothing.
  if (!measured_) return;
  summary.hasQuoted = true;
  summary.quotedFailedTrials =
      int(std::count_if(trials.begin(), trials.end(), [](const auto& q) { return !q; }));
  // kept_ must be complete before band_ is built, because band_ holds a reference to it and needs
  // at least one row. Building band_ also sizes the two band arrays, so the tasks only fill them
  // in.
  kept_ = KeptDeviations(trials, reduced.profileLast);
  if (!kept_.empty()) {
    band_.emplace(kept_, reduced.profileLast, summary.quotedBandLow, summary.quotedBandHigh);
  }
}

// The tasks capture `this`, so the object must stay in place until they have all run. Each writes
// its own block of points or its own spread, so their order does not matter.
void QuotedTrialsSummary::AddTasks(std::vector<std::function<void()>>& tasks) {
  if (!measured_) return;
  if (band_) {
    for (int block = 0; block < band_->count(); ++block)
      tasks.push_back([this, block] { (*band_)(block); });
  }
  struct Spread {
    ExtReal QuotedTrialFigures::*figure;
    FigureSpread ConfidenceSummary::*spread;
  };
  const Spread spreads[] = {
      {&QuotedTrialFigures::peakToValley, &ConfidenceSummary::quotedPeakToValley},
      {&QuotedTrialFigures::rms, &ConfidenceSummary::quotedRms},
      {&QuotedTrialFigures::strehl, &ConfidenceSummary::quotedStrehl},
      {&QuotedTrialFigures::conicConstant, &ConfidenceSummary::quotedConicConstant},
  };
  for (const Spread& s : spreads) {
    // `s` is captured by value because `spreads` is gone once this function returns, before the
    // tasks need run.
    tasks.push_back([this, s] {
      summary_.*s.spread = SpreadOf((*measured_).*s.figure, Values(trials_, s.figure));
    });
  }
}

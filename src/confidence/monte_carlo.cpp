// Trials of the reduction on readings drawn from their scatter, the noise
// floor, and the quantiles that summarise them.
#include "confidence/monte_carlo.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "confidence/deviates.h"
#include "confidence/pointwise_band.h"
#include "confidence/quantile.h"
#include "confidence/trial_deviates.h"
#include "confidence/trial_reduction.h"
#include "confidence/trial_slots.h"
#include "model/optical_units.h"
#include "optics/parabola_readings.h"
#include "runtime/fp_traps.h"
#include "runtime/progress_line.h"
#include "runtime/worker_pool.h"

namespace {

// The outcome of trial t: the measured readings' reduction and the noise
// floor's, each with a flag that says it succeeded.
struct TrialResult {
  // Both flags start false, so a trial that returns early counts as failed without further action.
  // They are set separately, and each summary looks only at its own.
  bool ok = false;
  TrialFigures figures;
  bool floorOk = false;
  ExtReal floorPeakToValley = 0.0L;
  ExtReal floorRms = 0.0L;
};

// The trials of one task of the pool run one after another on the same
// scratch record; the tasks are fixed blocks of trial indices, so which trial
// runs where still depends on nothing but its index. Two trials (with the
// noise floor's, four reductions) are about a millisecond of work: enough to
// make the scratch record worth keeping, short enough that the threads finish
// their last tasks close together.
constexpr int kTrialsPerTask = 2;

// What a task reuses from trial to trial.
struct TrialScratch {
  // Overwritten by both reductions of a trial, so whatever must outlive them is copied into the
  // TrialResult first.
  ReductionState state;
  RealArray1 axialDeviate;
  RealArray1 lateralDeviate;
  RealArray1 capX;
  RealArray1 capY;
};

// The exact readings that a perfect paraboloid z = c2 (r^2 - b^2), the
// measured best fit moved to height 0 at the inner radius b, gives at the
// zones in the measurement's test set-up. False if they cannot be formed (a
// fixed source with a tangential focus at infinity).
bool ParabolaZoneReadings(const ReductionState& measurement, const TrialFigures& best,
                          RealArray1& capX, RealArray1& capY) {
  const int zones = measurement.zoneCount;
  capX.assign(zones);
  capY.assign(zones);
  const ExtReal c2 = best.parabolaC2;
  const ExtReal b = measurement.innerRadius;
  const MaskedFloatingPointTraps masked;
  std::feclearexcept(FE_ALL_EXCEPT);
  bool finite = true;
  for (int z = 1; z <= zones; ++z) {
    const ExtReal y = measurement.zoneRadius[z];
    const ExtReal hp = c2 * (y * y) - c2 * (b * b);
    const ExtReal m = 2.0L * c2 * y;
    const ParabolaReading reading = ParabolaReadings(measurement, best.curvatureRadius, y, hp, m);
    capX[z] = reading.pCapX + best.curvatureRadius;
    capY[z] = measurement.testKind == TestKind::caustic ? reading.pCapY : 0.0L;
    finite = finite && std::isfinite(capX[z]) && std::isfinite(capY[z]);
  }
  return finite && std::fetestexcept(kFloatingPointFaults) == 0;
}

ExtReal Median(std::vector<ExtReal> values) {
  constexpr ExtReal kHalf[1] = {0.5L};
  ExtReal median[1];
  SelectQuantiles(values, kHalf, median);
  return median[0];
}

ScatterFigures Describe(const ReadingScatter& scatter) {
  ScatterFigures f;
  f.fromRepeatability = scatter.source == ScatterSource::repeatability;
  f.relative = scatter.zero == ReadingZero::relative;
  f.sets = scatter.setCount;
  f.zones = scatter.zoneCount;
  f.sigma = scatter.pooledSigma;
  f.degreesOfFreedom = scatter.pooledDegreesOfFreedom;
  f.perZone = scatter.perZone;
  // The extremes are dereferenced at once, so the scatter must hold at least one zone sigma.
  f.zoneSigmaMin = *std::min_element(scatter.zoneSigma.begin(), scatter.zoneSigma.end());
  f.zoneSigmaMax = *std::max_element(scatter.zoneSigma.begin(), scatter.zoneSigma.end());
  f.zoneDegreesOfFreedom = scatter.zoneDegreesOfFreedom;
  return f;
}

// The figure of each trial that succeeded among the first `count`, in the
// order of the trials; a value that is not finite (only a contrast loss can be
// one) is left out.
std::vector<ExtReal> Collect(std::span<const TrialResult> results, ExtReal TrialFigures::*figure,
                             std::size_t count) {
  std::vector<ExtReal> values;
  values.reserve(results.size());
  for (std::size_t t = 0; t < results.size() && t < count; ++t) {
    const TrialResult& r = results[t];
    if (!r.ok) continue;
    const ExtReal v = r.figures.*figure;
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

// The grid's part of NoiseAlone, the same in every trial: each interval's
// half width and the area, formed once with the operations NoiseAlone took.
struct NoiseGrid {
  int last = 0;
  RealArray0 r;     // [0..last]
  RealArray0 half;  // [1..last]: (r[i] - r[i-1]) / 2, as h; [0] unused
  ExtReal area = 0.0L;
};

NoiseGrid NoiseGridOf(const Profile& grid) {
  NoiseGrid g;
  g.last = grid.profileLast;
  g.r = grid.profileR;
  g.half.assign(g.last + 1, 0.0L);
  for (int i = 1; i <= g.last; ++i) {
    const ExtReal r0 = grid.profileR[i - 1];
    const ExtReal r1 = grid.profileR[i];
    const ExtReal h = (r1 - r0) * 0.5L;
    g.half[i] = h;
    g.area += h * (r0 + r1);
  }
  return g;
}

// The noise's own surface error in a noise-floor trial: the trial's error
// less that of the same perfect readings reduced without noise, which is the
// reduction's own error on the parabola and the same in every trial (the
// parabola fit is linear in the profile, so the difference is the fit's
// residual of what the noise alone did to the profile). Its P-V, and its RMS
// about the mean with the weight r dr by the trapezoid rule on the grid.
void NoiseAlone(const NoiseGrid& grid, const RealArray0& trial, const RealArray0& base,
                ExtReal& peakToValley, ExtReal& rms) {
  ExtReal high = 0.0L, low = 0.0L, first = 0.0L, second = 0.0L;
  ExtReal e = 0.0L;  // the difference at the previous point
  for (int i = 0; i <= grid.last; ++i) {
    const ExtReal d = trial[i] - base[i];
    if (i == 0 || d > high) high = d;
    if (i == 0 || d < low) low = d;
    if (i > 0) {
      const ExtReal r0 = grid.r[i - 1];
      const ExtReal r1 = grid.r[i];
      const ExtReal h = grid.half[i];
      first += h * (e * r0 + d * r1);
      second += h * (e * e * r0 + d * d * r1);
    }
    e = d;
  }
  peakToValley = high - low;
  const ExtReal area = grid.area;
  const ExtReal mean = area > 0.0L ? first / area : 0.0L;
  rms = area > 0.0L ? std::sqrt(std::max(0.0L, second / area - mean * mean)) : 0.0L;
}

// A trial's profile kept for its figures to quote, where it ended before
// their reference was known: what QuoteTrial reads of it.
struct DeferredQuote {
  RealArray0 profileZ;
  std::int16_t profileLast = 0;
};

// Where a trial's figures to quote stand: not deferred (quoted by the trial
// itself, or not at all), waiting in its DeferredQuote, or taken over.
enum class QuoteState : std::uint8_t { none, deferred, quoted };

// The summary's work, one batch of the pool for all of it: woken once, the
// workers share out the spreads, the medians and the bands' blocks.
using SummaryTasks = std::vector<std::function<void()>>;

// The spreads of the six figures and the two contrast losses, and the noise
// floor's medians: each a selection of its own, one task each; Finish adds
// the counts. measuredFloorRms: the measured surface error's RMS with the
// method's error on the parabola taken out as from the noise-floor trials,
// so that the two compare like with like.
class FigureSummary {
 public:
  FigureSummary(const TrialFigures& measured, std::span<const TrialResult> results, bool floor,
                ExtReal measuredFloorRms, ConfidenceSummary& summary)
      : measured_(measured), results_(results), floor_(floor), summary_(summary) {
    if (!floor) return;
    for (const TrialResult& r : results) {
      if (!r.floorOk) continue;
      pv_.push_back(r.floorPeakToValley);
      rms_.push_back(r.floorRms);
      if (r.floorRms >= measuredFloorRms) ++reaches_;
    }
  }

  void AddTasks(SummaryTasks& tasks) {
    const std::size_t all = results_.size();
    const auto lossTrials = std::size_t(kContrastLossTrials);
    const Figure figures[] = {
        {&TrialFigures::focalLength, &ConfidenceSummary::focalLength, all},
        {&TrialFigures::vertexRadius, &ConfidenceSummary::vertexRadius, all},
        {&TrialFigures::conicConstant, &ConfidenceSummary::conicConstant, all},
        {&TrialFigures::peakToValley, &ConfidenceSummary::peakToValley, all},
        {&TrialFigures::rms, &ConfidenceSummary::rms, all},
        {&TrialFigures::strehl, &ConfidenceSummary::strehl, all},
        {&TrialFigures::contrastLoss02, &ConfidenceSummary::contrastLoss02, lossTrials},
        {&TrialFigures::contrastLoss05, &ConfidenceSummary::contrastLoss05, lossTrials},
    };
    for (const Figure& f : figures) {
      tasks.push_back([this, f] {
        summary_.*f.spread = SpreadOf(measured_.*f.field, Collect(results_, f.field, f.trials));
      });
    }
    if (!Medians()) return;
    tasks.push_back([this] { floorMedians_[0] = Median(pv_); });
    tasks.push_back([this] { floorMedians_[1] = Median(rms_); });
  }

  void Finish() {
    int good = 0;
    int ok = 0;
    for (const TrialResult& r : results_) {
      if (!r.ok) continue;
      ++ok;
      if (r.figures.strehl >= kDiffractionLimitedStrehl) ++good;
    }
    summary_.failedTrials = int(results_.size()) - ok;
    if (ok > 0) summary_.strehlAtLeast08 = ExtReal(good) / ExtReal(ok);

    if (!floor_) return;
    summary_.noiseFloorFailedTrials = int(results_.size() - rms_.size());
    if (!Medians()) return;
    summary_.hasNoiseFloor = true;
    summary_.noiseFloorPeakToValley = floorMedians_[0];
    summary_.noiseFloorRms = floorMedians_[1];
    summary_.noiseReachesRms = ExtReal(reaches_) / ExtReal(rms_.size());
  }

 private:
  struct Figure {
    ExtReal TrialFigures::*field;
    FigureSpread ConfidenceSummary::*spread;
    std::size_t trials;  // the first trials that carry the figure
  };
  bool Medians() const { return floor_ && !rms_.empty(); }

  const TrialFigures& measured_;
  std::span<const TrialResult> results_;
  bool floor_;
  ConfidenceSummary& summary_;
  std::vector<ExtReal> pv_;
  std::vector<ExtReal> rms_;
  int reaches_ = 0;
  ExtReal floorMedians_[2] = {0.0L, 0.0L};
};

// Pointwise 10 % and 90 % quantiles of the surface error over the band trials
// that succeeded; Finish appends them to the summary point by point in their
// order.
class BandSummary {
 public:
  BandSummary(const ReductionState& reduced, std::span<const TrialResult> results)
      : reduced_(reduced) {
    const int last = reduced.profileLast;
    for (const TrialResult& r : results) {
      if (r.ok && r.figures.surfaceError.size() == last + 1)
        rows_.push_back(&r.figures.surfaceError);
    }
    if (!rows_.empty()) band_.emplace(rows_, last, low_, high_);
  }

  void AddTasks(SummaryTasks& tasks) {
    if (!band_) return;
    for (int block = 0; block < band_->count(); ++block) {
      tasks.push_back([this, block] { (*band_)(block); });
    }
  }

  void Finish(ConfidenceSummary& summary) const {
    if (!band_) return;
    for (int i = 0; i <= reduced_.profileLast; ++i) {
      summary.bandRadius.push_back(reduced_.profileR[i]);
      summary.bandLow.push_back(low_[std::size_t(i)]);
      summary.bandHigh.push_back(high_[std::size_t(i)]);
    }
  }

 private:
  const ReductionState& reduced_;
  std::vector<const RealArray0*> rows_;
  std::vector<ExtReal> low_;
  std::vector<ExtReal> high_;
  std::optional<PointwiseBandTasks> band_;
};

}  // namespace

// The trials of MonteCarloTrials and what they share, made on the calling
// thread before the first trial; the trials run in the pool's background and
// read it, so nothing in it changes until they have ended.
struct MonteCarloTrials::Work {
  Work(const ReductionState& measurement, const ReadingScatter& axialScatter,
       const ReadingScatter* lateralScatter, const MonteCarloSettings& trialSettings)
      : measured(MeasurementOf(measurement)),
        axial(axialScatter),
        lateral(lateralScatter ? std::optional<ReadingScatter>(*lateralScatter) : std::nullopt),
        settings(trialSettings),
        drawLateral(measurement.testKind == TestKind::caustic && lateralScatter != nullptr),
        quoting(trialSettings.quoted != nullptr || trialSettings.quotedToCome),
        results(std::size_t(trialSettings.trials)),
        quoted(quoting ? std::size_t(trialSettings.trials) : 0),
        deferred(quoting ? std::size_t(trialSettings.trials) : 0),
        quoteState(quoting ? new std::atomic<QuoteState>[std::size_t(trialSettings.trials)]()
                           : nullptr) {}

  void Trial(int index, TrialScratch& w);
  void Task(int task);

  const ReductionState measured;  // the measurement as the reader left it
  const ReadingScatter axial;
  const std::optional<ReadingScatter> lateral;
  const MonteCarloSettings settings;
  const bool drawLateral;
  const bool quoting;  // the trials give their figures to quote
  // The contrast losses' quadrature rules, by node count: made by whichever
  // first needs one (a trial, or the measured readings' losses), then read by
  // all; they have the same bits whoever makes them.
  TransferRules rules;
  ReductionState reduced;  // the measured readings' reduction
  std::optional<TrialFigures> measuredFigures;
  RealArray1 floorX;
  RealArray1 floorY;
  bool floor = false;
  // The perfect readings without noise: their error is the method's own.
  std::optional<TrialFigures> floorBase;
  NoiseGrid noiseGrid;
  TrialSlots<TrialResult> results;
  // The figures to quote, once their reference is known (quotedReady); a
  // trial that ends before keeps its profile (deferred) for Finish to quote,
  // and says so in its state, which Finish then takes over.
  TrialSlots<std::optional<QuotedTrialFigures>> quoted;
  TrialSlots<DeferredQuote> deferred;
  std::unique_ptr<std::atomic<QuoteState>[]> quoteState;
  std::atomic<bool> quotedReady{false};
  const QuotedTrialReference* quotedReference = nullptr;

  // Quotes every trial whose profile waits in `deferred`, on the calling
  // thread; the trials still running may add more, for another call.
  void QuoteDeferred();
  // The progress line exists only while Finish waits: trials that end
  // before it count in doneBefore.
  std::mutex progressMutex;
  ProgressLine* progress = nullptr;
  long doneBefore = 0;
};

// The deviates and the readings made from them are formed with the traps
// masked too: an absurd scatter that overflows them fails its trial alone.
void MonteCarloTrials::Work::Trial(int index, TrialScratch& w) {
  TrialResult& result = results.Emplace(std::size_t(index));
  if (quoting) quoted.Emplace(std::size_t(index));
  const auto t = std::uint64_t(index);
  const MaskedFloatingPointTraps masked;
  std::feclearexcept(FE_ALL_EXCEPT);
  DrawDeviates(axial, settings.seed, t, DeviateStream::axialNormal, DeviateStream::axialChiSquare,
               w.axialDeviate);
  if (drawLateral) {
    DrawDeviates(*lateral, settings.seed, t, DeviateStream::lateralNormal,
                 DeviateStream::lateralChiSquare, w.lateralDeviate);
  } else {
    w.lateralDeviate.assign(measured.zoneCount, 0.0L);
  }
  AddDeviates(measured.capX, w.axialDeviate, w.capX);
  AddDeviates(measured.capY, w.lateralDeviate, w.capY);
  if (settings.rocSigma > 0.0L) {
    const ExtReal shift =
        settings.rocSigma * NormalDeviate({settings.seed, t, 0, DeviateStream::rocNormal}, 0);
    for (int z = 1; z <= w.capX.size(); ++z) w.capX[z] = w.capX[z] + shift;
  }
  if (std::fetestexcept(kFloatingPointFaults) != 0) return;
  const std::optional<TrialFigures> figures =
      ReduceTrial(measured, w.capX, w.capY,
                  {.keepSurfaceError = index < kBandTrials,
                   .contrastLoss = index < kContrastLossTrials,
                   .rules = &rules},
                  w.state);
  if (figures) {
    result.ok = true;
    result.figures = *figures;
    if (quoting) {
      if (!quotedReady.load(std::memory_order_acquire)) {
        DeferredQuote& later = deferred.Emplace(std::size_t(index));
        later.profileZ = w.state.profileZ;
        later.profileLast = w.state.profileLast;
        quoteState[std::size_t(index)].store(QuoteState::deferred, std::memory_order_release);
      } else if (quotedReference != nullptr) {
        quoted[std::size_t(index)] = QuoteTrial(*quotedReference, w.state, index < kBandTrials);
      }
    }
  }
  if (!floor) return;
  AddDeviates(floorX, w.axialDeviate, w.capX);
  AddDeviates(floorY, w.lateralDeviate, w.capY);
  if (std::fetestexcept(kFloatingPointFaults) != 0) return;
  // Only the surface error of a floor trial is read; the measured readings'
  // evaluation and floorBase's, on the same mirror, succeeded.
  const std::optional<TrialFigures> floorFigures =
      ReduceTrial(measured, w.capX, w.capY, {.keepSurfaceError = true, .noStrehl = true}, w.state);
  if (floorFigures && floorFigures->surfaceError.size() == floorBase->surfaceError.size()) {
    result.floorOk = true;
    NoiseAlone(noiseGrid, floorFigures->surfaceError, floorBase->surfaceError,
               result.floorPeakToValley, result.floorRms);
  }
}

void MonteCarloTrials::Work::Task(int task) {
  TrialScratch scratch;
  const int end = std::min(settings.trials, (task + 1) * kTrialsPerTask);
  for (int index = task * kTrialsPerTask; index < end; ++index) Trial(index, scratch);
  if (!settings.progress) return;
  const std::lock_guard<std::mutex> guard(progressMutex);
  const int count = end - task * kTrialsPerTask;
  if (progress != nullptr) {
    progress->Advance(count);
  } else {
    doneBefore += count;
  }
}

void MonteCarloTrials::Work::QuoteDeferred() {
  for (int index = 0; index < settings.trials; ++index) {
    std::atomic<QuoteState>& state = quoteState[std::size_t(index)];
    if (state.load(std::memory_order_acquire) != QuoteState::deferred) continue;
    state.store(QuoteState::quoted, std::memory_order_relaxed);
    DeferredQuote& later = deferred[std::size_t(index)];
    Profile profile;
    profile.profileLast = later.profileLast;
    profile.profileZ = std::move(later.profileZ);
    quoted[std::size_t(index)] = QuoteTrial(*quotedReference, profile, index < kBandTrials);
  }
}

MonteCarloTrials::MonteCarloTrials(const ReductionState& measurement, const ReadingScatter& axial,
                                   const ReadingScatter* lateral,
                                   const MonteCarloSettings& settings, WorkerPool& pool)
    : pool_(pool), work_(std::make_unique<Work>(measurement, axial, lateral, settings)) {
  Work& w = *work_;
  // The measured readings' contrast losses are formed while the trials run:
  // nothing before the summary reads them.
  w.measuredFigures = ReduceTrial(w.measured, w.measured.capX, w.measured.capY,
                                  {.keepSurfaceError = true}, w.reduced);
  if (!w.measuredFigures) return;
  w.floor = settings.noiseFloor &&
            ParabolaZoneReadings(w.measured, *w.measuredFigures, w.floorX, w.floorY);
  if (w.floor) {
    ReductionState scratch;
    w.floorBase = ReduceTrial(w.measured, w.floorX, w.floorY, {.keepSurfaceError = true}, scratch);
    w.floor = w.floorBase.has_value();
  }
  w.noiseGrid = NoiseGridOf(w.reduced);
  if (settings.quoted != nullptr) {
    w.quotedReference = settings.quoted;
    w.quotedReady.store(true, std::memory_order_release);
  }
  task_ = [&w](int task) { w.Task(task); };
  const int tasks = (settings.trials + kTrialsPerTask - 1) / kTrialsPerTask;
  started_ = pool_.StartBackground(tasks, task_);
}

MonteCarloTrials::~MonteCarloTrials() {
  if (started_) pool_.CancelBackground();
}

void MonteCarloTrials::SetQuoted(const QuotedTrialReference* reference) {
  Work& w = *work_;
  if (!w.quoting || w.quotedReady.load(std::memory_order_relaxed)) return;
  w.quotedReference = reference;
  w.quotedReady.store(true, std::memory_order_release);
}

std::optional<ConfidenceSummary> MonteCarloTrials::Finish() {
  Work& w = *work_;
  if (!w.measuredFigures) return std::nullopt;
  // A reference that never came is none.
  SetQuoted(nullptr);
  const MonteCarloSettings& settings = w.settings;
  {
    // The line counts the trials left when it appears, so that its rate is
    // of the trials it sees end.
    std::optional<ProgressLine> progress;
    if (settings.progress) {
      const std::lock_guard<std::mutex> guard(w.progressMutex);
      progress.emplace("Trials", settings.trials - w.doneBefore);
      w.progress = &*progress;
    }
    // However this block is left, an exception included, no trial still
    // running is left holding the line.
    struct LetGoOfLine {
      Work& w;
      ~LetGoOfLine() {
        const std::lock_guard<std::mutex> guard(w.progressMutex);
        w.progress = nullptr;
      }
    } letGo{w};
    AddContrastLosses(w.reduced, &w.rules, *w.measuredFigures);
    // The trials that ended before the reference are quoted here, while
    // the workers run the rest.
    if (w.quotedReference != nullptr) w.QuoteDeferred();
    if (started_) {
      started_ = false;
      pool_.WaitBackground();
    }
  }
  const TrialFigures& measured = *w.measuredFigures;
  ConfidenceSummary summary;
  summary.seed = settings.seed;
  summary.trials = settings.trials;
  summary.rocSigma = settings.rocSigma;
  summary.threads = pool_.threadCount();
  summary.axial = Describe(w.axial);
  summary.hasLateral = w.drawLateral;
  if (w.drawLateral) summary.lateral = Describe(*w.lateral);
  ExtReal measuredFloorRms = 0.0L;
  if (w.floor) {
    ExtReal measuredPv = 0.0L;
    NoiseAlone(w.noiseGrid, measured.surfaceError, w.floorBase->surfaceError, measuredPv,
               measuredFloorRms);
  }
  FigureSummary figures(measured, w.results.All(), w.floor, measuredFloorRms, summary);
  BandSummary band(w.reduced, w.results.All());
  std::optional<QuotedTrialsSummary> quotedSummary;
  if (w.quotedReference != nullptr) {
    // The trials that kept their profile while Finish waited.
    w.QuoteDeferred();
    quotedSummary.emplace(*w.quotedReference, w.reduced, w.quoted.All(), summary);
  }
  // The bands' blocks, the longest tasks, are handed out first.
  SummaryTasks work;
  band.AddTasks(work);
  if (quotedSummary) quotedSummary->AddTasks(work);
  figures.AddTasks(work);
  pool_.ParallelFor(int(work.size()), [&](int task) { work[std::size_t(task)](); });
  figures.Finish();
  band.Finish(summary);
  return summary;
}

std::optional<ConfidenceSummary> RunMonteCarlo(const ReductionState& measurement,
                                               const ReadingScatter& axial,
                                               const ReadingScatter* lateral,
                                               const MonteCarloSettings& settings,
                                               WorkerPool& pool) {
  MonteCarloTrials trials(measurement, axial, lateral, settings, pool);
  return trials.Finish();
}

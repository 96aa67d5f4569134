// Trials of the reduction on readings drawn from their scatter, the noise
// floor, and the quantiles that summarise them.
#include "confidence/monte_carlo.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <optional>
#include <vector>

#include "confidence/deviates.h"
#include "confidence/quantile.h"
#include "confidence/trial_reduction.h"
#include "model/optical_units.h"
#include "optics/parabola_readings.h"
#include "runtime/fp_traps.h"
#include "runtime/progress_line.h"
#include "runtime/worker_pool.h"

namespace {

constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The outcome of trial t: the measured readings' reduction and the noise
// floor's, each with a flag that says it succeeded.
struct TrialResult {
  bool ok = false;
  TrialFigures figures;
  bool floorOk = false;
  ExtReal floorPeakToValley = 0.0L;
  ExtReal floorRms = 0.0L;
};

// The trials of one task of the pool run one after another on the same
// scratch record; the tasks are fixed blocks of trial indices, so which trial
// runs where still depends on nothing but its index.
constexpr int kTrialsPerTask = 8;

// What a task reuses from trial to trial.
struct TrialScratch {
  ReductionState state;
  RealArray1 axialDeviate;
  RealArray1 lateralDeviate;
  RealArray1 capX;
  RealArray1 capY;
};

// d[1..Z] for trial `trial` of the readings described by `scatter`.
void DrawDeviates(const ReadingScatter& scatter, std::uint64_t seed, std::uint64_t trial,
                  DeviateStream normal, DeviateStream chiSquare, RealArray1& d) {
  const int zones = scatter.zoneCount;
  d.assign(zones);
  const int nu = scatter.zoneDegreesOfFreedom;
  const ExtReal shared = scatter.perZone ? 1.0L : StudentScale({seed, trial, 0, chiSquare}, nu);
  ExtReal sum = 0.0L;
  for (int z = 1; z <= zones; ++z) {
    const auto zone = std::uint64_t(z);
    const ExtReal scale =
        scatter.perZone ? StudentScale({seed, trial, zone, chiSquare}, nu) : shared;
    const ExtReal t = NormalDeviate({seed, trial, zone, normal}, 0) * scale;
    d[z] = scatter.standardError[std::size_t(z - 1)] * t;
    sum += d[z];
  }
  if (scatter.zero == ReadingZero::relative) {
    const ExtReal mean = sum / ExtReal(zones);
    for (int z = 1; z <= zones; ++z) d[z] = d[z] - mean;
  }
}

void AddDeviates(const RealArray1& base, const RealArray1& d, RealArray1& out) {
  out.assign(base.size());
  for (int z = 1; z <= base.size(); ++z) out[z] = base[z] + d[z];
}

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
  return finite && std::fetestexcept(kFaults) == 0;
}

FigureSpread Spread(ExtReal measured, std::vector<ExtReal> values) {
  FigureSpread spread;
  spread.measured = measured;
  if (values.empty()) return spread;
  std::sort(values.begin(), values.end());
  spread.median = SortedQuantile(values, 0.5L);
  spread.low80 = SortedQuantile(values, 0.1L);
  spread.high80 = SortedQuantile(values, 0.9L);
  spread.low95 = SortedQuantile(values, 0.025L);
  spread.high95 = SortedQuantile(values, 0.975L);
  return spread;
}

ExtReal Median(std::vector<ExtReal> values) {
  std::sort(values.begin(), values.end());
  return SortedQuantile(values, 0.5L);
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
  f.zoneSigmaMin = *std::min_element(scatter.zoneSigma.begin(), scatter.zoneSigma.end());
  f.zoneSigmaMax = *std::max_element(scatter.zoneSigma.begin(), scatter.zoneSigma.end());
  f.zoneDegreesOfFreedom = scatter.zoneDegreesOfFreedom;
  return f;
}

// The figure of every trial that succeeded; a value that is not finite (only
// a contrast loss can be one) is left out.
template <class Get>
std::vector<ExtReal> Collect(const std::vector<TrialResult>& results, Get get) {
  std::vector<ExtReal> values;
  for (const TrialResult& r : results) {
    if (!r.ok) continue;
    const ExtReal v = get(r.figures);
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

void SummariseFigures(const TrialFigures& measured, const std::vector<TrialResult>& results,
                      ConfidenceSummary& summary) {
  auto spread = [&](ExtReal value, auto get) { return Spread(value, Collect(results, get)); };
  summary.focalLength =
      spread(measured.focalLength, [](const TrialFigures& f) { return f.focalLength; });
  summary.vertexRadius =
      spread(measured.vertexRadius, [](const TrialFigures& f) { return f.vertexRadius; });
  summary.conicConstant =
      spread(measured.conicConstant, [](const TrialFigures& f) { return f.conicConstant; });
  summary.peakToValley =
      spread(measured.peakToValley, [](const TrialFigures& f) { return f.peakToValley; });
  summary.rms = spread(measured.rms, [](const TrialFigures& f) { return f.rms; });
  summary.strehl = spread(measured.strehl, [](const TrialFigures& f) { return f.strehl; });
  summary.contrastLoss02 =
      spread(measured.contrastLoss02, [](const TrialFigures& f) { return f.contrastLoss02; });
  summary.contrastLoss05 =
      spread(measured.contrastLoss05, [](const TrialFigures& f) { return f.contrastLoss05; });
  int good = 0;
  int ok = 0;
  for (const TrialResult& r : results) {
    if (!r.ok) continue;
    ++ok;
    if (r.figures.strehl >= kDiffractionLimitedStrehl) ++good;
  }
  summary.failedTrials = int(results.size()) - ok;
  if (ok > 0) summary.strehlAtLeast08 = ExtReal(good) / ExtReal(ok);
}

void SummariseNoiseFloor(const TrialFigures& measured, const std::vector<TrialResult>& results,
                         ConfidenceSummary& summary) {
  std::vector<ExtReal> pv;
  std::vector<ExtReal> rms;
  int reaches = 0;
  for (const TrialResult& r : results) {
    if (!r.floorOk) continue;
    pv.push_back(r.floorPeakToValley);
    rms.push_back(r.floorRms);
    if (r.floorRms >= measured.rms) ++reaches;
  }
  summary.noiseFloorFailedTrials = int(results.size() - rms.size());
  if (rms.empty()) return;
  summary.hasNoiseFloor = true;
  summary.noiseFloorPeakToValley = Median(pv);
  summary.noiseFloorRms = Median(rms);
  summary.noiseReachesRms = ExtReal(reaches) / ExtReal(rms.size());
}

// Pointwise 10 % and 90 % quantiles of the surface error over the band trials
// that succeeded.
void SummariseBand(const ReductionState& reduced, const std::vector<TrialResult>& results,
                   ConfidenceSummary& summary) {
  const int last = reduced.profileLast;
  std::vector<ExtReal> values;
  for (int i = 0; i <= last; ++i) {
    values.clear();
    for (const TrialResult& r : results) {
      if (r.ok && r.figures.surfaceError.size() == last + 1) {
        values.push_back(r.figures.surfaceError[i]);
      }
    }
    if (values.empty()) continue;
    std::sort(values.begin(), values.end());
    summary.bandRadius.push_back(reduced.profileR[i]);
    summary.bandLow.push_back(SortedQuantile(values, 0.1L));
    summary.bandHigh.push_back(SortedQuantile(values, 0.9L));
  }
}

}  // namespace

std::optional<ConfidenceSummary> RunMonteCarlo(const ReductionState& measurement,
                                               const ReadingScatter& axial,
                                               const ReadingScatter* lateral,
                                               const MonteCarloSettings& settings,
                                               WorkerPool& pool) {
  const bool drawLateral = measurement.testKind == TestKind::caustic && lateral != nullptr;
  ReductionState reduced;
  const std::optional<TrialFigures> measured =
      ReduceTrial(measurement, measurement.capX, measurement.capY, {.contrastLoss = true}, reduced);
  if (!measured) return std::nullopt;

  RealArray1 floorX;
  RealArray1 floorY;
  const bool floor =
      settings.noiseFloor && ParabolaZoneReadings(measurement, *measured, floorX, floorY);

  std::vector<TrialResult> results(std::size_t(settings.trials));
  // The deviates and the readings made from them are formed with the traps
  // masked too: an absurd scatter that overflows them fails its trial alone.
  auto trial = [&](int index, TrialScratch& w) {
    TrialResult& result = results[std::size_t(index)];
    const auto t = std::uint64_t(index);
    const MaskedFloatingPointTraps masked;
    std::feclearexcept(FE_ALL_EXCEPT);
    DrawDeviates(axial, settings.seed, t, DeviateStream::axialNormal, DeviateStream::axialChiSquare,
                 w.axialDeviate);
    if (drawLateral) {
      DrawDeviates(*lateral, settings.seed, t, DeviateStream::lateralNormal,
                   DeviateStream::lateralChiSquare, w.lateralDeviate);
    } else {
      w.lateralDeviate.assign(measurement.zoneCount, 0.0L);
    }
    AddDeviates(measurement.capX, w.axialDeviate, w.capX);
    AddDeviates(measurement.capY, w.lateralDeviate, w.capY);
    if (std::fetestexcept(kFaults) != 0) return;
    const std::optional<TrialFigures> figures =
        ReduceTrial(measurement, w.capX, w.capY,
                    {.keepSurfaceError = index < kBandTrials, .contrastLoss = true}, w.state);
    if (figures) {
      result.ok = true;
      result.figures = *figures;
    }
    if (!floor) return;
    AddDeviates(floorX, w.axialDeviate, w.capX);
    AddDeviates(floorY, w.lateralDeviate, w.capY);
    if (std::fetestexcept(kFaults) != 0) return;
    const std::optional<TrialFigures> floorFigures =
        ReduceTrial(measurement, w.capX, w.capY, {}, w.state);
    if (floorFigures) {
      result.floorOk = true;
      result.floorPeakToValley = floorFigures->peakToValley;
      result.floorRms = floorFigures->rms;
    }
  };

  ConfidenceSummary summary;
  summary.seed = settings.seed;
  summary.trials = settings.trials;
  const int tasks = (settings.trials + kTrialsPerTask - 1) / kTrialsPerTask;
  std::optional<ProgressLine> progress;
  if (settings.progress) progress.emplace("Trials", settings.trials);
  pool.ParallelFor(tasks, [&](int task) {
    TrialScratch scratch;
    const int end = std::min(settings.trials, (task + 1) * kTrialsPerTask);
    for (int index = task * kTrialsPerTask; index < end; ++index) trial(index, scratch);
    if (progress) progress->Advance(end - task * kTrialsPerTask);
  });
  progress.reset();
  summary.threads = pool.threadCount();
  summary.axial = Describe(axial);
  summary.hasLateral = drawLateral;
  if (drawLateral) summary.lateral = Describe(*lateral);
  SummariseFigures(*measured, results, summary);
  if (floor) SummariseNoiseFloor(*measured, results, summary);
  SummariseBand(reduced, results, summary);
  return summary;
}

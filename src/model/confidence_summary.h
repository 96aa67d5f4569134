// What the Monte Carlo over the reading scatter says about a reduction: the
// spread of each figure of merit over the trials, the noise floor, how the
// scatter was estimated, and the pointwise band of the surface error. Written
// by the confidence statistics, read by the console block and the reports.
#pragma once

#include <cstdint>
#include <vector>

#include "numerics/ext_real.h"

// One figure over the successful trials: the value of the measured readings,
// the median of the trials and their central 80 % and 95 % intervals (the
// 10 / 90 % and 2.5 / 97.5 % quantiles).
struct FigureSpread {
  ExtReal measured = 0.0L;
  ExtReal median = 0.0L;
  ExtReal low80 = 0.0L;
  ExtReal high80 = 0.0L;
  ExtReal low95 = 0.0L;
  ExtReal high95 = 0.0L;
};

// How the scatter of one kind of reading (axial, or lateral) was found.
struct ScatterFigures {
  bool fromRepeatability = false;  // a stated repeatability, not the sets
  bool relative = false;           // readings with a zero of their own per set
  int sets = 0;
  int zones = 0;
  ExtReal sigma = 0.0L;         // pooled sigma of one reading, mm
  int degreesOfFreedom = 0;     // of sigma; 0 for a known sigma
  bool perZone = false;         // each zone drew with its own sigma
  ExtReal zoneSigmaMin = 0.0L;  // the smallest and largest of them, mm
  ExtReal zoneSigmaMax = 0.0L;
  int zoneDegreesOfFreedom = 0;
};

struct ConfidenceSummary {
  std::uint64_t seed = 0;
  int trials = 0;
  int failedTrials = 0;  // reductions of the measured readings that failed
  int threads = 0;       // threads of the pool that ran the trials (no influence on results)

  ScatterFigures axial;
  // The tape's ROC uncertainty drawn in the trials, mm; 0 for none.
  ExtReal rocSigma = 0.0L;
  bool hasLateral = false;  // the caustic test's lateral readings were drawn too
  ScatterFigures lateral;

  // Lengths in mm; the surface errors peakToValley and rms in mm of surface.
  FigureSpread focalLength;
  FigureSpread vertexRadius;
  FigureSpread conicConstant;
  FigureSpread peakToValley;
  FigureSpread rms;
  FigureSpread strehl;
  // The share of the perfect mirror's contrast lost at s = 0.2 and 0.5, over
  // the trials whose loss is finite (every one in practice).
  FigureSpread contrastLoss02;
  FigureSpread contrastLoss05;
  ExtReal strehlAtLeast08 = 0.0L;  // share of the trials with a Strehl ratio >= 0.8

  // The noise floor: the same noise on the exact readings of the best-fit
  // parabola. Medians of its P-V and RMS (mm), and the share of its trials
  // whose RMS reaches the measured one (how often a perfect mirror would read
  // as bad as this one). hasNoiseFloor is false when those readings could not
  // be formed or every noise-floor trial failed.
  bool hasNoiseFloor = false;
  int noiseFloorFailedTrials = 0;
  ExtReal noiseFloorPeakToValley = 0.0L;
  ExtReal noiseFloorRms = 0.0L;
  ExtReal noiseReachesRms = 0.0L;

  // Pointwise 10 % and 90 % quantiles of the surface error against each
  // trial's own best-fit parabola, on the 1 mm grid of the measurement (mm).
  std::vector<ExtReal> bandRadius;
  std::vector<ExtReal> bandLow;
  std::vector<ExtReal> bandHigh;

  // The figures to quote over the trials (against the reference surface with
  // the method's error taken out, over the measured region), where the run
  // asked for them: P-V and RMS in mm of surface, the Strehl ratio, the
  // mirror's conic constant; the trials that gave none (their reductions'
  // failures among them); and the pointwise 10 % and 90 % quantiles of the
  // surface against the reference, on the band's grid (mm).
  bool hasQuoted = false;
  int quotedFailedTrials = 0;
  FigureSpread quotedPeakToValley;
  FigureSpread quotedRms;
  FigureSpread quotedStrehl;
  FigureSpread quotedConicConstant;
  std::vector<ExtReal> quotedBandLow;
  std::vector<ExtReal> quotedBandHigh;
};

// A measured surface error cannot be told from noise when a perfect mirror,
// read with the same noise, shows an RMS at least as large in this share of
// the noise-floor trials or more (one in twenty).
inline constexpr ExtReal kNoiseLevel = 0.05L;

inline bool WithinNoiseFloor(const ConfidenceSummary& summary) {
  return summary.hasNoiseFloor && summary.noiseReachesRms >= kNoiseLevel;
}

// More failed trials than this share of all is worth a warning: the
// intervals then describe only the readings that reduce.
inline constexpr ExtReal kFailedTrialWarning = 0.01L;

inline bool TooManyFailedTrials(const ConfidenceSummary& summary) {
  return ExtReal(summary.failedTrials) > kFailedTrialWarning * ExtReal(summary.trials);
}

// When more than half of the trials fail, the ones left are the readings that
// happen to reduce, not a sample of the scatter: their intervals mean nothing,
// and none is given anywhere.
inline bool IntervalsMeanNothing(const ConfidenceSummary& summary) {
  return 2 * static_cast<long long>(summary.failedTrials) > summary.trials;
}

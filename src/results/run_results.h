// The results of one run as the shared exports present them: the inputs, the
// figures of merit, the zone table, the profile on the 1 mm grid and the far
// field, with the confidence figures and band where a run has them. A plain
// record, filled once from the reduction record and the rows of the
// evaluations, so the report, JSON, CSV and wavefront writers share one source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "images/image_panel.h"
#include "images/mtf.h"
#include "model/confidence_summary.h"
#include "model/diameter_astigmatism.h"
#include "model/optical_units.h"
#include "model/reading_sets.h"
#include "model/reduction_state.h"
#include "model/session_log.h"
#include "model/test_kind.h"
#include "numerics/ext_real.h"
#include "optics/row_sinks.h"
#include "optics/surface_evaluation.h"
#include "optics/surface_row.h"
#include "results/quoted_figures.h"
#include "text/set_summary.h"

// What is known about the run itself, filled by the driver.
struct RunInfo {
  std::string fileName;  // the measurement file as given on the command line
  std::string runTime;   // date and time of the run, "YYYY-MM-DD HH:MM:SS UTC"
  std::string version;   // the program's version
  SessionLog session;    // what the sheet says of its session; empty for a classic file
};

// One zone of the zone table. Readings are the axial and lateral positions of
// the measurement file; the expected ones are those the reference gives in the
// same test set-up: a paraboloid of the best-fit vertex radius, or the target
// conic in the target's view.
struct ZoneResult {
  ExtReal radius = 0.0L;           // mm
  ExtReal axial = 0.0L;            // measured axial reading, mm
  ExtReal lateral = 0.0L;          // measured lateral reading (caustic test), else 0, mm
  ExtReal expectedAxial = 0.0L;    // mm
  ExtReal expectedLateral = 0.0L;  // mm
  ExtReal lambdaFOverRho = 0.0L;   // transverse aberration over the Airy radius, the
                                   // field's sign (ZoneAberrations)
  ExtReal axialTolerance = 0.0L;   // knife-edge test: the reading difference at which
                                   // |lambdaFOverRho| = 1, mm; 0 for the caustic tests
  std::vector<ExtReal> setAxial;   // the axial reading of each reading set, when there are sets
};

// One sample of the radial grid.
struct ProfilePoint {
  ExtReal r = 0.0L;                // mm
  ExtReal z = 0.0L;                // integrated height, mm
  ExtReal deviationNm = 0.0L;      // surface minus the best-fit parabola, nm
  bool hasReadings = false;        // the sample carries fitted readings (not the axis)
  ExtReal axialDifference = 0.0L;  // fitted minus the parabola's axial reading, mm
  ExtReal lambdaFOverRho = 0.0L;   // -2 f times the slope of the deviation, over rho (the
                                   // field's sign: positive where the focus is longer)
};

// One row of the far-field table.
struct FarFieldPoint {
  ExtReal angleArcsec = 0.0L;
  ExtReal airyMag = 0.0L;        // perfect annular pattern, 2.5 log10 of the intensity
  ExtReal psfMag = 0.0L;         // measured pattern, same scale
  ExtReal eerPercent = 0.0L;     // encircled energy of the mirror over the perfect one's, %
  ExtReal perfectEnergy = 0.0L;  // the perfect pattern's share of all its light within the angle
  ExtReal mirrorEnergy = 0.0L;   // the mirror's share of all its light within the angle
};

// The confidence statement of a run with reading sets or a repeatability.
// Each figure's spread over the trials (FigureSpread), in the units of Figures.
struct ConfidenceFigures {
  FigureSpread focalLength, curvatureRadius, conicRadius, conicConstant;
  FigureSpread pvNm, rmsNm, pvWaves, rmsWaves, strehl;
  FigureSpread contrastLoss02, contrastLoss05;  // shares, as RunResults::contrastLoss02
  std::vector<ExtReal> bandLowNm;               // 10 % bound of the deviation per profile point
  std::vector<ExtReal> bandHighNm;              // 90 % bound
  // How the statement was made and what else its block says.
  std::uint64_t seed = 0;
  int trials = 0;
  int failedTrials = 0;
  ExtReal strehlAtLeast08Percent = 0.0L;  // of the trials that reduced
  bool hasNoiseFloor = false;
  ExtReal noiseFloorPvNm = 0.0L;  // medians over the noise floor's trials
  ExtReal noiseFloorRmsNm = 0.0L;
  ExtReal noiseReachesRmsPercent = 0.0L;  // its trials with an RMS at least the measured one
  bool withinNoiseFloor = false;          // the measured error cannot be told from noise
  ScatterFigures axial;
  bool hasLateral = false;  // the caustic test's lateral readings were drawn too
  ScatterFigures lateral;
  // The figures to quote over the trials (surface nm), where the run has
  // them, and their band: the 10 % and 90 % bounds of the surface against
  // the reference per profile point.
  bool hasQuoted = false;
  FigureSpread quotedPvNm, quotedRmsNm, quotedStrehl, quotedConicConstant;
  std::vector<ExtReal> quotedBandLowNm;
  std::vector<ExtReal> quotedBandHighNm;
};

// The figures of one reading set reduced alone.
struct SetResult {
  std::string label;
  bool reduced = false;  // false: the set's readings do not reduce alone
  ExtReal focalLength = 0.0L;
  ExtReal conicConstant = 0.0L;
  ExtReal pvWaves = 0.0L;
  ExtReal rmsWaves = 0.0L;
  ExtReal strehl = 0.0L;
};

// The figures of merit. Surface errors in nm, wavefront errors in waves of
// 550 nm (twice the surface error).
struct Figures {
  ExtReal focalLength = 0.0L;
  ExtReal fRatio = 0.0L;
  ExtReal curvatureRadius = 0.0L;
  ExtReal conicRadius = 0.0L;
  ExtReal conicConstant = 0.0L;
  ExtReal pvNm = 0.0L;   // surface
  ExtReal rmsNm = 0.0L;  // surface
  ExtReal pvWaves = 0.0L;
  ExtReal rmsWaves = 0.0L;
  ExtReal strehl = 0.0L;
  ExtReal airyRadiusMm = 0.0L;  // rho = 1.22 lambda f / D
};

// One zone against the target conic.
struct TargetZoneResult {
  ExtReal radius = 0.0L;           // mm
  ExtReal expectedAxial = 0.0L;    // the target's axial reading in the run's set-up, mm
  ExtReal expectedLateral = 0.0L;  // the target's lateral reading (caustic test), else 0, mm
  ExtReal heightNm = 0.0L;         // the surface against the target at the zone, nm
  std::optional<ExtReal> correctionPercent;  // measured over the target's knife travel, %
};

// The mirror judged against the conic its maker intends (a run with a target
// conic other than the paraboloid's).
struct TargetResults {
  ExtReal conicConstant = 0.0L;        // K0
  ExtReal vertexRadius = 0.0L;         // of the fitted target, mm
  ExtReal fittedConicConstant = 0.0L;  // the mirror's own, fitted in the same way
  bool spherical = false;              // K0 = 0: no ratio, the departure instead
  ExtReal correctionPercent = 0.0L;    // 100 K / K0
  ExtReal departureNm = 0.0L;          // from the sphere across the mirror
  ExtReal conicTolerance = 0.0L;       // |K - K0| that keeps the Strehl ratio >= 0.8
  std::string verdict;                 // "on target", "under-corrected", "over-corrected"
  Figures figures;                     // P-V, RMS and Strehl against the target
  std::vector<TargetZoneResult> zones;
  std::vector<std::size_t> highestZones;  // indices into zones, highest first
  // The run's zone table, profile and far field with the target in place of
  // the parabola: expected readings, deviations, lambda f / rho, the pattern.
  std::vector<ZoneResult> zoneView;
  std::vector<ProfilePoint> profile;
  std::vector<FarFieldPoint> farField;
  // The MTF against the target (MtfAgainst its evaluation), as RunResults::mtf.
  std::vector<MtfPoint> mtf;
  ExtReal contrastLoss02 = 0.0L;
  ExtReal contrastLoss05 = 0.0L;
  // The pictures with the target conic as the reference, filled by the driver.
  std::vector<ImagePanel> images;
};

struct RunResults {
  RunInfo run;
  std::string title;
  TestKind testKind = TestKind::foucault;
  SourceMode sourceMode = SourceMode::moving;
  ExtReal sourceDistance = 0.0L;
  ExtReal diameter = 0.0L;
  ExtReal hole = 0.0L;
  Figures figures;
  std::vector<ZoneResult> zones;
  std::vector<ProfilePoint> profile;  // every grid sample, the axis included
  std::vector<FarFieldPoint> farField;
  std::vector<std::string> setLabels;  // the reading sets, when there are several
  std::vector<SetResult> sets;
  std::optional<ConfidenceFigures> confidence;
  // Why a statement that was made gives no intervals (its trials failed), or "".
  std::string noConfidence;
  std::optional<TargetResults> target;
  // The figures to quote (against the reference, the method's error taken
  // out, over the measured region), where their reference could be fitted.
  std::optional<QuotedFigures> quoted;
  // A sheet's own terms (units, roc, edges, zone radius rule, the readings
  // as written), copied from its reading sets; none for a classic file.
  std::optional<ReadingSets> sheet;
  // The astigmatism a sheet's diameters show, or why they cannot; none when
  // the sheet names no diameters.
  std::optional<DiameterAstigmatism> astigmatism;
  // Set in a view whose figures, zones, profile and far field are against the
  // target conic (TargetView): the charts then name the target.
  bool againstTarget = false;
  // The MTF against the best-fit parabola at s = 0, 0.02, ..., 1 and the share
  // of the perfect mirror's contrast lost at s = 0.2 and 0.5 (MtfAgainst).
  std::vector<MtfPoint> mtf;
  ExtReal contrastLoss02 = 0.0L;
  ExtReal contrastLoss05 = 0.0L;
  // The knife-edge, Ronchi and star-test pictures of the run, for the report.
  std::vector<ImagePanel> images;
  // Set in a view whose profile deviation is against the least-squares
  // paraboloid of the figures to quote, the method's error taken out
  // (WithQuotedDeviation): the deviation chart names it.
  bool againstReference = false;
};

// Fills a RunResults from a complete run: the reduction record after the
// surface pass and the pupil integrals, the surface-table rows and the
// far-field rows in the order the evaluations handed them out (one surface
// row per grid sample off the axis): ResultsAgainst the record's own profile
// and its evaluation against the best-fit parabola (ParabolaEvaluation).
RunResults CollectRunResults(const ReductionState& state, const std::vector<SurfaceRow>& rows,
                             const std::vector<FarFieldRow>& farFieldRows, RunInfo run);

// The results of a run judged against one reference: the set-up and the fit
// figures of the record; P-V, RMS and Strehl ratio of `against`; the zone
// table from its zone aberrations (SurfaceEvaluation); the profile on the grid
// with the heights of `profile`, the deviation and lambda f / rho (2 f times
// the slope of the deviation, over the Airy radius) from `against`, and the
// fitted readings of each surface row (none where `rows` is empty); the far
// field from its rows, the perfect pattern's energy shares from
// PerfectEncircledEnergy and the mirror's the ratio times those. Reads the
// record only; confidence and reading sets are left for the caller.
RunResults ResultsAgainst(const ReductionState& state, const Profile& profile,
                          const SurfaceEvaluation& against, const std::vector<SurfaceRow>& rows,
                          RunInfo run);

// The deviation (nm) at radius r, linear between the grid samples of the
// profile; the nearest end sample's value outside the grid, 0 without one.
ExtReal DeviationAt(const RunResults& results, ExtReal r);

// The confidence statement in the figures' units: focal length, vertex radius
// and conic constant as they are; the curvature radius of the parabola twice
// the focal length; P-V and RMS in nm of surface and in waves of wavefront;
// the band in nm at each profile point of `results`, linear between the
// statement's own grid points (its ends outside them); the seed, trials,
// failed trials, the scatter of the readings, the probability of a Strehl
// ratio of 0.8 or more and the noise floor (in nm and percent) as they are.
// Sets results.confidence.
void AttachConfidence(RunResults& results, const ConfidenceSummary& summary);

// The reading sets of a sheet with two or more: their labels, each zone's
// axial reading in every set (as reduced, in the frame of the reduction) and
// each set's own figures (surface errors turned into waves of wavefront).
// Fewer than two sets change nothing.
void AttachSets(RunResults& results, const ReadingSets& sets,
                const std::vector<SetFigures>& figures);

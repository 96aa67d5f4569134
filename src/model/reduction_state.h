// The one record of a reduction: inputs, reading fits, surface profile, fit
// and evaluation results, and the summary lines. Every phase takes it by
// reference and reads only what earlier phases wrote.
#pragma once

#include <cstdint>
#include <string>

#include "model/capacities.h"
#include "model/test_kind.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "numerics/workspace.h"

// The parts of the record, each written by one phase and read by the later
// ones; a function takes the part it reads. ReductionState is all of them, so
// every field keeps its name on the record (state.title, state.capX, ...).

// How the mirror was tested: written by the reader, read by everything that
// forms a reading (the right-hand side of the surface, expected readings).
struct TestSetup {
  TestKind testKind = TestKind::foucault;
  ExtReal sourceDistance = 0.0L;  // 0 for a moving source, else the axial source position
  SourceMode sourceMode = SourceMode::fixed;
};

// What was measured: written by ReadMeasurementFile (or the sheet), read by
// every later phase.
struct Measurement {
  std::string title;
  ExtReal outerRadius = 0.0L;
  ExtReal innerRadius = 0.0L;
  std::int16_t zoneCount = 0;
  RealArray1 zoneRadius;  // [1..zoneCount], strictly increasing, all > 0
  RealArray1 capX;        // axial reading of each zone
  RealArray1 capY;        // lateral reading (caustic test), else 0
};

// Reading fits: sizes set by the driver, contents by FitReadings; read by
// SurfaceRhs and EvaluateSurface through SplineValue.
struct ReadingFits {
  std::int16_t splineOrder = 0;
  std::int16_t knotCount = 0;
  std::int16_t coefCount = 0;
  RealArray1 knotsX, coefX;  // fit of capX
  RealArray1 knotsY, coefY;  // fit of capY (caustic test)
  RealArray1 fitMatrix;      // coefCount x coefCount, allocated once by the driver
};

// Surface profile: written by IntegrateSurface, read by the fits, the
// evaluation and the plots.
struct Profile {
  bool odeRestart = true;
  FixedArray<ExtReal, 8> odeY;
  FixedArray<ExtReal, 8> odeYNext;
  ExtReal stepStart = 0.0L;
  ExtReal stepEnd = 0.0L;
  std::int16_t profileLast = 0;
  RealArray0 profileR;  // [0..profileLast]
  RealArray0 profileZ;  // [0..profileLast], 0 at innerRadius
};

// Fit results: written by FitParabola and FitConic.
struct Fits {
  ExtReal parabolaC0 = 0.0L;
  ExtReal parabolaC2 = 0.0L;
  ExtReal focalLength = 0.0L;
  ExtReal curvatureRadius = 0.0L;
  ExtReal rmsDeviation = 0.0L;
  ExtReal conicR = 0.0L;
  ExtReal conicB = 0.0L;
};

// The surface against a reference on the grid: written by EvaluateSurface
// and the pupil integrals (against the best-fit parabola) or by the
// evaluation against a target; peakToValley and strehlRatio by
// EvaluateMirror (and peakToValley again, to the same value, by
// BuildSummary). Nothing later changes them.
struct Evaluation {
  RealArray0 surfaceError;  // [0..profileLast]
  RealArray0 pupilCos;
  RealArray0 pupilSin;
  ExtReal pupilCosSum = 0.0L;
  ExtReal pupilSinSum = 0.0L;
  ExtReal errorMax = 0.0L;
  ExtReal errorMin = 0.0L;
  ExtReal peakToValley = 0.0L;  // errorMax - errorMin, mm
  ExtReal strehlRatio = 0.0L;   // StrehlRatio of the pupil integrals
  // The pupil phases' sine and cosine by PhaseSinCos rather than the
  // library's, which sends every phase beyond pi/4 through a multi-precision
  // reduction. The library's keep the bits that the run's stored outputs
  // carry (the JSON writes every digit of a double); the confidence trials,
  // whose figures are statistics of many quoted to a few digits, take the
  // faster ones. Set by ReduceTrial; read by SetSurfaceErrorSample.
  bool phasesByQuadrants = false;
};

struct ReductionState : TestSetup, Measurement, ReadingFits, Profile, Fits, Evaluation {
  // Set when ReduceMeasurement takes the record: a record is reduced once,
  // since a second integration would go on from the end of the first.
  bool reduced = false;

  // Output: lines 1 and 2 set while reading, 3 to 15 by BuildSummary.
  FixedArray<std::string, 15> summaryLines;

  // What the numerical routines carry between the calls of this reduction:
  // the fits and the integration set the solver order and the step end; every
  // spline evaluation moves the knot-search hint. The hint changes no result,
  // so the evaluations that only read the record may move it (mutable); the
  // record is therefore used by one thread at a time.
  mutable NumericsWorkspace numerics;
};

// A fresh record that holds the test setup and measurement of `measurement` (which may itself
// have been reduced) and summary lines 1 and 2, as the measurement reader
// leaves a record, and nothing else: what a reduction starts from.
inline ReductionState MeasurementOf(const ReductionState& measurement) {
  ReductionState fresh;
  static_cast<TestSetup&>(fresh) = measurement;
  static_cast<Measurement&>(fresh) = measurement;
  fresh.summaryLines[1] = measurement.summaryLines[1];
  fresh.summaryLines[2] = measurement.summaryLines[2];
  return fresh;
}

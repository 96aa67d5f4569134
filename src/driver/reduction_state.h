// The one record of a run: inputs, reading fits, surface profile, fit and
// evaluation results, and the summary lines. Every phase takes it by reference
// and reads only what earlier phases wrote.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

enum class TestKind : std::uint8_t { foucault = 0, caustic = 1, poorMan = 2 };

// Stored as one byte, true for a source that moves with the knife-edge.
enum class SourceMode : bool { fixed = false, moving = true };

// Names of the tests as summary line 2 shows them, indexed by TestKind.
inline constexpr std::array<std::string_view, 3> testNames = {"Foucault", "caustic", "poor-man"};

inline std::string_view TestName(TestKind kind) { return testNames[std::size_t(kind)]; }

// A text of the program holds at most this many characters.
inline constexpr std::size_t kMaxTextLength = 255;

// Capacities. The zone arrays, knot vectors and the fit matrix are sized from
// the file up to kMaxZones zones (the matrix then takes 1 MB); the radial grid
// from the mirror up to kMaxOuterRadius, whose 1 mm grid has 2501 points.
inline constexpr int kMaxZones = 250;
inline constexpr ExtReal kMaxOuterRadius = 2500.0L;

struct ReductionState {
  // Input: written by ReadMeasurementFile, read by every later phase.
  std::string title;
  TestKind testKind = TestKind::foucault;
  ExtReal sourceDistance = 0.0L;  // 0 for a moving source, else the axial source position
  SourceMode sourceMode = SourceMode::fixed;
  ExtReal outerRadius = 0.0L;
  ExtReal innerRadius = 0.0L;
  std::int16_t zoneCount = 0;
  RealArray1 zoneRadius;  // [1..zoneCount], strictly increasing, all > 0
  RealArray1 capX;        // axial reading of each zone
  RealArray1 capY;        // lateral reading (caustic test), else 0

  // Reading fits: sizes set by the driver, contents by FitReadings; read by
  // SurfaceRhs and EvaluateSurface through SplineValue.
  std::int16_t splineOrder = 0;
  std::int16_t knotCount = 0;
  std::int16_t coefCount = 0;
  RealArray1 knotsX, coefX;  // fit of capX
  RealArray1 knotsY, coefY;  // fit of capY (caustic test)
  RealArray1 fitMatrix;      // coefCount x coefCount, allocated once by the driver

  // Surface profile: written by IntegrateSurface, read by the fits, the
  // evaluation and the plots.
  bool odeRestart = true;
  FixedArray<ExtReal, 8> odeY;
  FixedArray<ExtReal, 8> odeYNext;
  ExtReal stepStart = 0.0L;
  ExtReal stepEnd = 0.0L;
  std::int16_t profileLast = 0;
  RealArray0 profileR;  // [0..profileLast]
  RealArray0 profileZ;  // [0..profileLast], 0 at innerRadius

  // Fit results: written by FitParabola and FitConic.
  ExtReal parabolaC0 = 0.0L;
  ExtReal parabolaC2 = 0.0L;
  ExtReal focalLength = 0.0L;
  ExtReal curvatureRadius = 0.0L;
  ExtReal rmsDeviation = 0.0L;
  ExtReal conicR = 0.0L;
  ExtReal conicB = 0.0L;

  // Evaluation results: written by EvaluateSurface and the pupil integrals;
  // peakToValley by BuildSummary. The deviation plot rescales the extremes.
  RealArray0 surfaceError;  // [0..profileLast]
  RealArray0 pupilCos;
  RealArray0 pupilSin;
  ExtReal pupilCosSum = 0.0L;
  ExtReal pupilSinSum = 0.0L;
  ExtReal errorMax = 0.0L;
  ExtReal errorMin = 0.0L;
  ExtReal peakToValley = 0.0L;

  // Output: lines 1 and 2 set while reading, 3 to 15 by BuildSummary.
  FixedArray<std::string, 15> summaryLines;
};

// The first kMaxTextLength characters of text.
inline std::string ToText(std::string_view text) {
  return std::string(text.substr(0, kMaxTextLength));
}

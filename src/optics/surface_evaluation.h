// What the mirror is judged by against one reference surface: the best-fit
// paraboloid of the classic run, a target conic, any later reference. The
// classic run's evaluation and a target's are formed by the same functions
// (the surface pass's samples, the pupil integrals, the Strehl ratio, the far
// field, the zone aberrations) into this one type.
#pragma once

#include <vector>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "optics/conic_profile_fit.h"
#include "optics/row_sinks.h"

// The constant of the paraboloid, against which every run judges the mirror
// anyway: a target of this constant adds nothing.
inline constexpr ExtReal kParaboloidConic = -1.0L;

// The reference itself. The best-fit parabola is z = c2 r^2 + c0 (the plot
// file's parabola, of vertex radius R = curvatureRadius); any other reference
// is the conic `conic`.
struct ReferenceSurface {
  bool bestFitParabola = true;
  ExtReal parabolaC2 = 0.0L;
  ExtReal parabolaC0 = 0.0L;
  ExtReal vertexRadius = 0.0L;  // mm: curvatureRadius, or conic.vertexRadius
  ConicProfile conic;           // the conic, when not the best-fit parabola
};

// One zone against the reference.
struct ZoneAberration {
  ExtReal radius = 0.0L;           // mm
  ExtReal expectedAxial = 0.0L;    // the reference's axial reading in the run's set-up, mm
  ExtReal expectedLateral = 0.0L;  // its lateral reading (caustic test), else 0, mm
  ExtReal axialDifference = 0.0L;  // measured minus expected axial reading, mm
  ExtReal slope = 0.0L;            // of the surface error at the zone, mm per mm
  ExtReal lambdaFOverRho = 0.0L;   // transverse aberration over the Airy radius
  ExtReal axialTolerance = 0.0L;   // knife-edge test: the reading difference at which
                                   // |lambdaFOverRho| = 1, mm; 0 for the caustic tests
};

// The surface error against the reference on the 1 mm grid with its pupil
// samples, extremes, P-V and Strehl ratio (the Evaluation part, as the record
// holds it for the best-fit parabola), and what follows from them.
struct SurfaceEvaluation : Evaluation {
  ReferenceSurface reference;
  // RMS surface error, mm: the parabola fit's own (rmsDeviation) for the
  // best-fit parabola, the area-weighted RMS for any other reference.
  ExtReal rms = 0.0L;
  std::vector<FarFieldRow> farField;  // the rows of the far-field section, in order
  std::vector<ExtReal> slopes;        // of the surface error at each grid sample
  std::vector<ZoneAberration> zones;  // zone j at [j - 1]
  // The reduction's own error on the reference (ReductionErrorOfConic), mm,
  // [0..M]; empty where it is not computed (the best-fit parabola).
  RealArray0 methodError;
};

// The evaluation against the best-fit parabola from a record whose surface
// pass and pupil integrals have run (EvaluateMirror): its Evaluation part,
// rmsDeviation, the far-field rows handed out (`farField`), and the slopes and
// zone aberrations (ZoneAberrations). Reads the record only.
SurfaceEvaluation ParabolaEvaluation(const ReductionState& state,
                                     std::vector<FarFieldRow> farField);

// The Airy radius rho = 1.22 lambda f / D of the mirror, mm (f the focal
// length of the best-fit parabola, D the diameter).
ExtReal AiryRadius(const ReductionState& state);

// The slope (mm per mm) of the surface error of `against` at every sample of
// the grid: central differences inside, one-sided at the two ends.
std::vector<ExtReal> ErrorSlopes(const Profile& grid, const Evaluation& against);

// Each zone against the reference of `evaluation` (its slopes set): the
// reference's readings (ParabolaReadings for the best-fit parabola,
// ExpectedReadings for a conic), measured minus expected, the slope of the
// error linear between the grid samples, and lambda f / rho. The transverse
// aberration of a zone in the focal plane is 2 f times the slope of the
// surface error there (reflection turns the ray by twice the slope error, and
// the focal plane lies f away); lambdaFOverRho is that over the Airy radius
// with the sign of the field's test sheets: positive where the zone's reading
// lies beyond the reference's (its surface rising less steeply than the
// reference, its focus longer), negative where short of it. For the
// knife-edge test a zone whose reading lies dX beyond the reference's has, to
// first order, the aberration -y dX / (k R), k = 1 for a source moving with
// the knife-edge (the light returns along the normal) and 2 for a fixed one;
// the zone's axialTolerance is the dX of one Airy radius, k rho R / y (R the
// best-fit parabola's). The caustic tests read a zone's centre of curvature,
// which follows the curvature rather than the slope of the zone: they get no
// tolerance in readings.
std::vector<ZoneAberration> ZoneAberrations(const ReductionState& state,
                                            const SurfaceEvaluation& evaluation);

// The surface error's slope at radius r, linear between the grid samples
// (the end values outside the grid).
ExtReal SlopeAt(const Profile& grid, const std::vector<ExtReal>& slopes, ExtReal r);

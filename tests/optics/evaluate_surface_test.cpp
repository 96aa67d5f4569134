// The surface pass: errors, extremes, pupil samples, the rows it hands on, and
// the pupil integrals and Strehl ratio that follow from it.
#include "optics/evaluate_surface.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "optics/pupil_integrals.h"
#include "optics/row_sinks.h"
#include "optics/strehl_ratio.h"
#include "optics_test_states.h"
#include "runtime/fp_traps.h"

namespace {

using optics_test::FillPerfectSurface;
using optics_test::MakeGridState;
using optics_test::ParabolaHeight;
using optics_test::Power;
using optics_test::RecordingSurfaceSink;
using optics_test::SetLinearReadingFit;
using optics_test::SetParabola;

constexpr ExtReal kEps = std::numeric_limits<ExtReal>::epsilon();
// 550 nm light, in mm.
constexpr ExtReal kWavelength = 0.00055L;

// A 200 mm f/6 mirror (R = 2400 mm) with a knife-edge reading that is R
// everywhere, on the grid b..a.
ReductionState MakeMirror(ExtReal b, ExtReal a, TestKind kind = TestKind::foucault) {
  ReductionState state = MakeGridState(b, a);
  SetParabola(state, 1.0L / 4800.0L, 0.0L);
  state.parabolaC0 = -(state.parabolaC2 * (b * b));  // height 0 at the inner edge
  state.testKind = kind;
  state.sourceMode = SourceMode::moving;
  const ExtReal bigR = state.curvatureRadius;
  SetLinearReadingFit(state, kind == TestKind::foucault ? 1 : 2, bigR, 0.0L, state.knotsX,
                      state.coefX);
  SetLinearReadingFit(state, 3, 0.0L, 0.0L, state.knotsY, state.coefY);
  return state;
}

ExtReal RunStrehl(ReductionState& state) {
  RecordingSurfaceSink sink;
  EvaluateSurface(state, sink);
  FormPupilIntegrals(state);
  return StrehlRatio(state);
}

struct Annulus {
  ExtReal b;
  ExtReal a;
  int rows;        // rows handed on
  ExtReal firstY;  // radius of the first row
};

TEST(EvaluateSurface, PerfectSurfaceHasNoErrorAndStrehlRatioOne) {
  const Annulus cases[] = {
      {0.0L, 100.0L, 100, 1.0L},   // sample 0 on the axis gives no row
      {30.0L, 100.0L, 71, 30.0L},  // a hole: the first row is at b
      {0.0L, 101.6L, 102, 1.0L},   // short last step
      {12.5L, 101.6L, 91, 12.5L},
  };
  for (const Annulus& c : cases) {
    SCOPED_TRACE(testing::Message() << "b = " << double(c.b) << ", a = " << double(c.a));
    ReductionState state = MakeMirror(c.b, c.a);
    FillPerfectSurface(state);
    RecordingSurfaceSink sink;
    EvaluateSurface(state, sink);
    FormPupilIntegrals(state);

    ASSERT_EQ(int(sink.rows.size()), c.rows);
    // The section is opened before the first row and ended after the last.
    std::string events(std::size_t(c.rows) + 2, 'r');
    events.front() = 'b';
    events.back() = 'e';
    EXPECT_EQ(sink.events, events);
    EXPECT_EQ(sink.rows.front().y, c.firstY);
    EXPECT_EQ(sink.rows.back().y, c.a);
    for (const SurfaceRow& row : sink.rows) EXPECT_EQ(row.delX, 0.0L) << "y = " << double(row.y);
    EXPECT_EQ(state.errorMax, 0.0L);
    EXPECT_EQ(state.errorMin, 0.0L);
    EXPECT_EQ(state.pupilSinSum, 0.0L);
    // The annulus area integral (a^2 - b^2)/2 is exact for the rule.
    EXPECT_EXT_NEAR(StrehlRatio(state), 1.0L, 64 * kEps);
  }
}

TEST(EvaluateSurface, ArraysCoverEverySampleIncludingTheAxis) {
  ReductionState state = MakeMirror(0.0L, 101.6L);
  FillPerfectSurface(state);
  RecordingSurfaceSink sink;
  EvaluateSurface(state, sink);
  const int count = state.profileLast + 1;
  EXPECT_EQ(state.surfaceError.size(), count);
  EXPECT_EQ(state.pupilCos.size(), count);
  EXPECT_EQ(state.pupilSin.size(), count);
  // On the axis the pupil samples carry the weight y = 0.
  EXPECT_EQ(state.pupilCos[0], 0.0L);
  EXPECT_EQ(state.pupilSin[0], 0.0L);
  EXPECT_EQ(state.pupilCos[state.profileLast], 101.6L);
}

TEST(EvaluateSurface, SampleOnTheAxisCountsForTheExtremesButGivesNoRow) {
  for (ExtReal vertexError : {-2e-6L, 3e-6L}) {
    SCOPED_TRACE(testing::Message() << "vertex error " << double(vertexError));
    ReductionState state = MakeMirror(0.0L, 100.0L);
    FillPerfectSurface(state);
    state.profileZ[0] = vertexError;  // the parabola passes through 0 on the axis
    RecordingSurfaceSink sink;
    EvaluateSurface(state, sink);
    EXPECT_EQ(state.surfaceError[0], vertexError);
    EXPECT_EQ(state.errorMin, std::min(vertexError, 0.0L));
    EXPECT_EQ(state.errorMax, std::max(vertexError, 0.0L));
    ASSERT_EQ(sink.rows.size(), 100u);
    EXPECT_EQ(sink.rows.front().y, 1.0L);
  }
}

TEST(EvaluateSurface, ErrorsAllAboveZeroLeaveTheMinimumAtZero) {
  ReductionState state = MakeMirror(25.0L, 101.6L);
  ExtReal largest = 0.0L;
  for (int i = 0; i <= state.profileLast; ++i) {
    const ExtReal y = state.profileR[i];
    const ExtReal bump = 1e-5L * (1.0L + std::sin(y / 7.0L) / 2.0L);
    state.profileZ[i] = ParabolaHeight(state, y) + bump;
  }
  RecordingSurfaceSink sink;
  EvaluateSurface(state, sink);
  for (int i = 0; i <= state.profileLast; ++i) {
    ASSERT_GT(state.surfaceError[i], 0.0L);
    largest = std::max(largest, state.surfaceError[i]);
  }
  EXPECT_EQ(state.errorMin, 0.0L);
  EXPECT_EQ(state.errorMax, largest);
}

TEST(EvaluateSurface, RowCarriesProfileHeightAndErrorInNanometres) {
  ReductionState state = MakeMirror(0.0L, 50.0L);
  const ExtReal offset = 3.2e-5L;  // 32 nm
  for (int i = 0; i <= state.profileLast; ++i) {
    state.profileZ[i] = ParabolaHeight(state, state.profileR[i]) + offset;
  }
  RecordingSurfaceSink sink;
  EvaluateSurface(state, sink);
  ASSERT_EQ(sink.rows.size(), 50u);
  for (std::size_t k = 0; k < sink.rows.size(); ++k) {
    const SurfaceRow& row = sink.rows[k];
    const int i = int(k) + 1;
    SCOPED_TRACE(testing::Message() << "y = " << double(row.y));
    EXPECT_EQ(row.y, state.profileR[i]);
    EXPECT_EQ(row.x, state.profileZ[i]);
    // Heights up to 0.52 mm: the last bit of the height is about 5e-20 mm,
    // 5e-14 nm, which is all the error can lose.
    EXPECT_EXT_NEAR(row.delX, 32.0L, 1e-12L);
  }
}

TEST(EvaluateSurface, UniformOffsetOfAQuarterWaveTurnsThePhaseButKeepsStrehlOne) {
  // A piston of lambda/8 on the surface is a quarter wave in the wavefront:
  // phase pi/2, so every sample moves from the cosine to the sine series.
  ReductionState state = MakeMirror(30.0L, 100.0L);
  for (int i = 0; i <= state.profileLast; ++i) {
    state.profileZ[i] = ParabolaHeight(state, state.profileR[i]) + kWavelength / 8.0L;
  }
  const ExtReal strehl = RunStrehl(state);
  for (int i = 0; i <= state.profileLast; ++i) {
    const ExtReal y = state.profileR[i];
    EXPECT_EXT_NEAR(state.pupilCos[i], 0.0L, 1e-12L * y);
    EXPECT_EXT_NEAR(state.pupilSin[i], y, 1e-12L * y);
  }
  EXPECT_EXT_NEAR(strehl, 1.0L, 1e-12L);
}

TEST(EvaluateSurface, QuadraticErrorGivesTheStrehlRatioOfDefocus) {
  // e = d y^2 / a^2 over a full disc: the mean of exp(i phi u) over u = y^2/a^2
  // in [0, 1] with phi = K d, whose squared modulus is (sin(phi/2)/(phi/2))^2.
  for (ExtReal waves : {0.125L, 0.25L, 0.5L}) {
    SCOPED_TRACE(testing::Message() << "surface error " << double(waves) << " wave");
    ReductionState state = MakeMirror(0.0L, 100.0L);
    const ExtReal d = waves * kWavelength;
    for (int i = 0; i <= state.profileLast; ++i) {
      const ExtReal y = state.profileR[i];
      state.profileZ[i] = ParabolaHeight(state, y) + d * (y * y) / 10000.0L;
    }
    const ExtReal halfPhi = kPhasePerMm * d / 2.0L;
    const ExtReal expected = std::pow(std::sin(halfPhi) / halfPhi, 2.0L);
    // On a = 100 the rule ends with two trapezoid steps where the phase turns
    // fastest; their error h^3 |f''| / 12 is up to about 0.02 mm^2 of the
    // 5000 mm^2 of the integral, a few 1e-6 of the amplitude.
    EXPECT_EXT_NEAR(RunStrehl(state), expected, 2e-5L);
    EXPECT_EXT_NEAR(state.errorMax, d, 1e-15L);
    EXPECT_EQ(state.errorMin, 0.0L);
  }
}

// Which fitted curve, in which abscissa power, each test kind reads.
struct FitCase {
  TestKind kind;
  int powerX;
  int powerY;  // 0: no lateral reading
};

TEST(EvaluateSurface, FittedReadingsUseThePowerOfEachTestKind) {
  const FitCase cases[] = {
      {TestKind::foucault, 1, 0}, {TestKind::caustic, 2, 3}, {TestKind::poorMan, 2, 0}};
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "test " << TestName(c.kind));
    ReductionState state = MakeMirror(12.5L, 101.6L, c.kind);
    FillPerfectSurface(state);
    const ExtReal bigR = state.curvatureRadius;
    // Lines in the abscissa the fit was made in: a wrong power bends them.
    SetLinearReadingFit(state, c.powerX, bigR + 0.25L, 1e-4L, state.knotsX, state.coefX);
    SetLinearReadingFit(state, 3, -0.5L, 2e-7L, state.knotsY, state.coefY);
    RecordingSurfaceSink sink;
    EvaluateSurface(state, sink);
    ASSERT_EQ(int(sink.rows.size()), state.profileLast + 1);
    for (const SurfaceRow& row : sink.rows) {
      SCOPED_TRACE(testing::Message() << "y = " << double(row.y));
      const ExtReal expectedX = 0.25L + 1e-4L * Power(row.y, c.powerX);
      EXPECT_EXT_NEAR(row.fitX, expectedX, 1e-12L);
      const ExtReal expectedY = c.powerY == 0 ? 0.0L : -0.5L + 2e-7L * Power(row.y, c.powerY);
      EXPECT_EXT_NEAR(row.fitY, expectedY, 1e-12L);
    }
  }
}

TEST(EvaluateSurface, MovingSourceCausticRowsLieOnTheEvoluteOfTheParabola) {
  // The parabola X = c0 + y^2/(2R) has its centres of curvature at
  // X = c0 + R + 3 y^2/(2R), Y = -y^3/R^2, on the far side of the axis.
  ReductionState state = MakeMirror(0.0L, 100.0L, TestKind::caustic);
  FillPerfectSurface(state);
  const ExtReal bigR = state.curvatureRadius;
  RecordingSurfaceSink sink;
  EvaluateSurface(state, sink);
  ASSERT_EQ(sink.rows.size(), 100u);
  for (const SurfaceRow& row : sink.rows) {
    SCOPED_TRACE(testing::Message() << "y = " << double(row.y));
    const ExtReal y = row.y;
    EXPECT_LT(row.pCapY, 0.0L);
    EXPECT_EXT_NEAR(row.pCapY, -(y * y * y) / (bigR * bigR), 8 * kEps * y * y * y / (bigR * bigR));
    EXPECT_EXT_NEAR(row.pCapX, state.parabolaC0 + 1.5L * y * y / bigR, 16 * kEps * bigR);
  }
}

TEST(EvaluateSurface, FixedSourceRowsCarryTheReflectedRayReadings) {
  // With the source at the vertex centre of curvature every zone's reflected
  // ray crosses the axis beyond it; the row holds the knife-edge reading - R.
  ReductionState state = MakeMirror(0.0L, 100.0L);
  FillPerfectSurface(state);
  state.sourceMode = SourceMode::fixed;
  state.sourceDistance = state.curvatureRadius;
  RecordingSurfaceSink sink;
  EvaluateSurface(state, sink);
  ASSERT_EQ(sink.rows.size(), 100u);
  for (const SurfaceRow& row : sink.rows) {
    EXPECT_GT(row.pCapX, 0.0L) << "y = " << double(row.y);
    EXPECT_EQ(row.pCapY, 0.0L);
  }
}

// The surface pass without rows, as a trial runs it, next to the pass with
// them: the same surface error, pupil samples and extremes, bit for bit, for
// every test and source (the moving knife-edge's leaves the parabola's
// readings out, the others form them), with the library's phases and with
// the quadrants'.
TEST(EvaluateSurface, WithoutRowsTheSamplesHaveTheBitsOfThePassWithRows) {
  for (const TestKind kind : {TestKind::foucault, TestKind::caustic, TestKind::poorMan}) {
    for (const SourceMode source : {SourceMode::moving, SourceMode::fixed}) {
      for (const bool quadrants : {false, true}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", source " << int(source)
                                        << ", quadrants " << quadrants);
        ReductionState state = MakeMirror(0.0L, 101.6L, kind);
        FillPerfectSurface(state);
        // An error of a few tenths of a wave, so that the phases leave the
        // first octant.
        for (int i = 0; i <= state.profileLast; ++i) {
          const ExtReal r = state.profileR[i] / 101.6L;
          state.profileZ[i] += 2.4e-4L * (r * r * r * r - r * r);
        }
        state.sourceMode = source;
        state.sourceDistance = source == SourceMode::fixed ? state.curvatureRadius : 0.0L;
        state.phasesByQuadrants = quadrants;
        ReductionState withRows = state;
        RecordingSurfaceSink sink;
        EvaluateSurface(withRows, sink);
        NullSurfaceRowSink none;
        EvaluateSurface(state, none);
        ASSERT_EQ(state.surfaceError.size(), withRows.surfaceError.size());
        for (int i = 0; i <= state.profileLast; ++i) {
          EXPECT_EQ(state.surfaceError[i], withRows.surfaceError[i]) << "i = " << i;
          EXPECT_EQ(state.pupilCos[i], withRows.pupilCos[i]) << "i = " << i;
          EXPECT_EQ(state.pupilSin[i], withRows.pupilSin[i]) << "i = " << i;
        }
        EXPECT_EQ(state.errorMax, withRows.errorMax);
        EXPECT_EQ(state.errorMin, withRows.errorMin);
        EXPECT_LT(state.errorMin, 0.0L);
      }
    }
  }
}

// Without rows the parabola's readings are still formed where they have
// arithmetic of their own: a moving-source caustic pass with R = 0 divides by
// it, and raises the fault, where the knife-edge's reading is hp itself.
TEST(EvaluateSurface, WithoutRowsTheParabolasReadingsStillRaiseTheirFaults) {
  for (const TestKind kind : {TestKind::foucault, TestKind::caustic, TestKind::poorMan}) {
    SCOPED_TRACE(testing::Message() << "kind " << int(kind));
    ReductionState state = MakeMirror(0.0L, 100.0L, kind);
    FillPerfectSurface(state);
    state.curvatureRadius = 0.0L;
    const MaskedFloatingPointTraps masked;
    std::feclearexcept(FE_ALL_EXCEPT);
    NullSurfaceRowSink none;
    EvaluateSurface(state, none);
    const bool divided = std::fetestexcept(FE_DIVBYZERO) != 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    EvaluateSurfaceError(state);
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO) != 0, divided);
    EXPECT_EQ(divided, kind != TestKind::foucault);
  }
}

}  // namespace

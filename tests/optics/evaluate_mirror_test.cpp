// Reductions with their evaluation as many of them run in one process: the
// same measurement gives the same bits every time, reductions of different
// mirrors in several threads at once give the bits of the same reductions one
// after another, and a measurement that would trap comes back as a failed
// reduction with the traps masked.
#include "optics/evaluate_mirror.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "optics/evaluate_surface.h"
#include "optics/strehl_ratio.h"
#include "optics_test_states.h"
#include "reduction/reduce_measurement.h"
#include "runtime/runtime_error.h"
#include "support/exact_mirror.h"
#include "support/reduction_figures.h"

namespace {

struct MirrorCase {
  const char* name;
  MirrorShape mirror;
  TestKind kind;
  ExtReal sourceDistance;  // 0: moving source
  std::vector<ExtReal> zones;
};

MirrorShape Shape(ExtReal a, ExtReal b, ExtReal vertexRadius, ExtReal conicConstant,
                  ExtReal ringHeight = 0.0L) {
  MirrorShape mirror;
  mirror.outerRadius = a;
  mirror.innerRadius = b;
  mirror.vertexRadius = vertexRadius;
  mirror.conicConstant = conicConstant;
  mirror.ringHeight = ringHeight;
  mirror.ringRadius = 0.6L * a;
  mirror.ringWidth = 0.1L * a;
  return mirror;
}

// Different sizes, shapes, tests and sources, with and without a hole and a
// zonal ring, so that no two reductions take the same path through the code.
const std::vector<MirrorCase>& Mirrors() {
  static const std::vector<MirrorCase> mirrors = {
      {"8 inch f/6 paraboloid, moving Foucault",
       Shape(101.6L, 0.0L, 2438.4L, -1.0L),
       TestKind::foucault,
       0.0L,
       {20.0L, 45.0L, 70.0L, 95.0L}},
      {"sphere with a zone, fixed Foucault",
       Shape(100.0L, 0.0L, 2000.0L, 0.0L, 0.00003L),
       TestKind::foucault,
       2000.0L,
       {10.0L, 22.0L, 34.0L, 46.0L, 58.0L, 70.0L, 82.0L, 94.0L}},
      {"hyperboloid with a hole, moving caustic",
       Shape(100.0L, 25.0L, 2000.0L, -2.0L),
       TestKind::caustic,
       0.0L,
       {30.0L, 40.0L, 50.0L, 60.0L, 68.0L, 76.0L, 84.0L, 91.0L, 97.0L}},
      {"ellipsoid, fixed caustic",
       Shape(75.0L, 0.0L, 1200.0L, -0.5L),
       TestKind::caustic,
       1250.0L,
       {8.0L, 20.0L, 32.0L, 44.0L, 56.0L, 68.0L}},
      {"paraboloid with a zone, moving poor man's",
       Shape(150.0L, 0.0L, 3600.0L, -1.0L, -0.00004L),
       TestKind::poorMan,
       0.0L,
       {15.0L, 35.0L, 55.0L, 75.0L, 95.0L, 115.0L, 135.0L}},
      {"paraboloid with a hole, fixed poor man's",
       Shape(100.0L, 25.0L, 2000.0L, -1.0L),
       TestKind::poorMan,
       1900.0L,
       {30.0L, 40.0L, 50.0L, 60.0L, 70.0L, 80.0L, 90.0L}},
  };
  return mirrors;
}

ReductionState Measurement(const MirrorCase& c) {
  ReductionState state = ExactMeasurement(c.mirror, c.kind, c.sourceDistance, c.zones);
  state.title = c.name;
  return state;
}

// One reduction with its evaluation, the figures it leaves.
std::vector<ReductionFigure> ReduceAndEvaluate(const ReductionState& measurement) {
  ReductionState state = MeasurementOf(measurement);
  ReduceMeasurement(state);
  NullSurfaceRowSink rows;
  EvaluateMirror(state, rows);
  return FiguresOf(state);
}

TEST(EvaluateMirror, FormsThePupilIntegralsPeakToValleyAndStrehlRatioAfterTheSurfacePass) {
  const ReductionState measurement = Measurement(Mirrors()[1]);
  ReductionState state = MeasurementOf(measurement);
  ReduceMeasurement(state);
  optics_test::RecordingSurfaceSink rows;
  EvaluateMirror(state, rows);
  EXPECT_EQ(rows.events.front(), 'b');
  EXPECT_EQ(rows.events.back(), 'e');
  EXPECT_EQ(rows.rows.size(), std::size_t(state.profileLast));  // none on the axis
  EXPECT_EQ(state.peakToValley, state.errorMax - state.errorMin);
  EXPECT_EQ(state.strehlRatio, StrehlRatio(state));
  // A 30 nm zone on a sphere read as a parabola: a clear error, still a
  // usable mirror.
  EXPECT_GT(state.peakToValley, 0.00001L);
  EXPECT_GT(state.strehlRatio, 0.0L);
  EXPECT_LT(state.strehlRatio, 1.0L);
}

TEST(ReductionsInOneProcess, ASecondReductionOfAMeasurementGivesTheBitsOfTheFirst) {
  for (const MirrorCase& c : Mirrors()) {
    SCOPED_TRACE(c.name);
    const ReductionState measurement = Measurement(c);
    const std::vector<ReductionFigure> first = ReduceAndEvaluate(measurement);
    EXPECT_EQ(FirstDifference(ReduceAndEvaluate(measurement), first), "");
    // Evaluating the same record again changes nothing either.
    ReductionState state = MeasurementOf(measurement);
    ReduceMeasurement(state);
    NullSurfaceRowSink rows;
    EvaluateMirror(state, rows);
    EvaluateMirror(state, rows);
    EXPECT_EQ(FirstDifference(FiguresOf(state), first), "");
  }
}

// Each thread reduces every mirror several times, starting at a mirror of its
// own, so that at any moment the threads are in different reductions.
TEST(ReductionsInThreads, GiveTheBitsOfTheSameReductionsOneAfterAnother) {
  const std::vector<MirrorCase>& mirrors = Mirrors();
  std::vector<ReductionState> measurements;
  std::vector<std::vector<ReductionFigure>> expected;
  for (const MirrorCase& c : mirrors) {
    measurements.push_back(Measurement(c));
    expected.push_back(ReduceAndEvaluate(measurements.back()));
  }

  constexpr int kThreads = 8;
  constexpr int kRounds = 4;
  const std::size_t n = mirrors.size();
  // differences[t][k]: what thread t found in its k-th reduction.
  std::vector<std::vector<std::string>> differences(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t k = 0; k < kRounds * n; ++k) {
        const std::size_t m = (std::size_t(t) + k) % n;
        differences[std::size_t(t)].push_back(
            FirstDifference(ReduceAndEvaluate(measurements[m]), expected[m]));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    for (std::size_t k = 0; k < kRounds * n; ++k) {
      EXPECT_EQ(differences[std::size_t(t)][k], "")
          << "thread " << t << ", " << mirrors[(std::size_t(t) + k) % n].name;
    }
  }
}

// The program's traps stay on, as in a run: a failure that the masking let
// through would end this test program.
class MaskedReduction : public testing::Test {
 protected:
  void SetUp() override { InstallRuntimeErrorHandlers(); }
  void TearDown() override {
    EXPECT_EQ(fegetexcept(), FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) << "traps not restored";
    fedisableexcept(FE_ALL_EXCEPT);
  }
};

TEST_F(MaskedReduction, ASuccessHasTheBitsOfTheReductionWithTheTrapsOn) {
  for (const MirrorCase& c : Mirrors()) {
    SCOPED_TRACE(c.name);
    const ReductionState measurement = Measurement(c);
    const std::vector<ReductionFigure> trapped = ReduceAndEvaluate(measurement);
    ReductionState state = MeasurementOf(measurement);
    const ComputationOutcome outcome = TryReduceAndEvaluate(state);
    EXPECT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(FirstDifference(FiguresOf(state), trapped), "");
  }
}

// The evaluation without the pupil leaves every figure of the whole one but
// the Strehl ratio (and the pupil's samples and integrals) with its bits.
TEST_F(MaskedReduction, WithoutThePupilEveryOtherFigureHasTheWholeEvaluationsBits) {
  for (const MirrorCase& c : Mirrors()) {
    SCOPED_TRACE(c.name);
    const ReductionState measurement = Measurement(c);
    ReductionState whole = MeasurementOf(measurement);
    ASSERT_TRUE(TryReduceAndEvaluate(whole).ok());
    ReductionState part = MeasurementOf(measurement);
    const ComputationOutcome outcome = TryReduceAndEvaluateSurfaceError(part);
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_TRUE(std::isnan(part.strehlRatio));
    part.strehlRatio = whole.strehlRatio;
    part.pupilCos = whole.pupilCos;
    part.pupilSin = whole.pupilSin;
    part.pupilCosSum = whole.pupilCosSum;
    part.pupilSinSum = whole.pupilSinSum;
    EXPECT_EQ(FirstDifference(FiguresOf(part), FiguresOf(whole)), "");
    EXPECT_EQ(part.peakToValley, whole.peakToValley);
    for (int i = 0; i <= whole.profileLast; ++i) {
      ASSERT_EQ(part.surfaceError[i], whole.surfaceError[i]) << "grid point " << i;
    }
  }
}

// A profile so far from any parabola that the pupil's phase overflows: the
// whole evaluation faults, and so does the one without the pupil.
TEST_F(MaskedReduction, WithoutThePupilAPhaseThatOverflowsStillFails) {
  const ReductionState measurement = Measurement(Mirrors()[0]);
  ReductionState whole = MeasurementOf(measurement);
  ASSERT_TRUE(TryReduceMeasurement(whole).ok());
  ReductionState part = whole;
  whole.profileZ[whole.profileLast] = 1e4930L;
  part.profileZ[part.profileLast] = 1e4930L;
  NullSurfaceRowSink rows;
  EXPECT_FALSE(RunWithTrapsMasked([&] { EvaluateMirror(whole, rows); }).ok());
  bool finite = true;
  EXPECT_FALSE(RunWithTrapsMasked([&] { finite = EvaluateSurfaceError(part); }).ok());
  EXPECT_FALSE(finite);
}

// A measurement of a 100 mm mirror (a = 50 mm) at two zones, each a radius
// with its readings.
struct BadMeasurement {
  const char* name;
  TestKind kind;
  ExtReal innerRadius;
  ExtReal zone1, capX1, capY1;
  ExtReal zone2, capX2, capY2;
  ComputationTermination termination;
  int code;  // the exit status of the program's run of the same file
};

void PrintTo(const BadMeasurement& c, std::ostream* os) { *os << c.name; }

ReductionState TwoZoneMeasurement(const BadMeasurement& c) {
  ReductionState state;
  state.testKind = c.kind;
  state.sourceMode = SourceMode::moving;
  state.outerRadius = 50.0L;
  state.innerRadius = c.innerRadius;
  state.zoneCount = 2;
  state.zoneRadius.assign(2);
  state.capX.assign(2);
  state.capY.assign(2);
  state.zoneRadius[1] = c.zone1;
  state.capX[1] = c.capX1;
  state.capY[1] = c.capY1;
  state.zoneRadius[2] = c.zone2;
  state.capX[2] = c.capX2;
  state.capY[2] = c.capY2;
  return state;
}

class MaskedBadMeasurement : public MaskedReduction,
                             public testing::WithParamInterface<BadMeasurement> {};

// With the traps on, each of these ends the program's run (with the exit
// status given); with them masked it is one failed reduction, and the next
// one in the same thread is as good as ever.
TEST_P(MaskedBadMeasurement, IsAFailedReductionAndTheNextOneSucceeds) {
  const BadMeasurement& bad = GetParam();
  ReductionState state = TwoZoneMeasurement(bad);
  const ComputationOutcome outcome = TryReduceAndEvaluate(state);
  EXPECT_EQ(outcome.termination, bad.termination) << outcome.message;
  EXPECT_EQ(outcome.code, bad.code) << outcome.message;
  EXPECT_FALSE(outcome.message.empty());

  const ReductionState good = Measurement(Mirrors()[0]);
  ReductionState next = MeasurementOf(good);
  EXPECT_TRUE(TryReduceAndEvaluate(next).ok());
  EXPECT_EQ(FirstDifference(FiguresOf(next), ReduceAndEvaluate(good)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Measurements, MaskedBadMeasurement,
    testing::Values(
        // Readings of 0 put the located point on the surface: the slope there
        // is 0/0 on the axis and r/0 at the rim of a hole.
        BadMeasurement{"ZeroReadingsOnTheAxis", TestKind::foucault, 0.0L, 25.0L, 0.0L, 0.0L, 40.0L,
                       0.0L, 0.0L, ComputationTermination::floatingPointFault,
                       kRuntimeInvalidOperation},
        BadMeasurement{"ZeroReadingsAtAHole", TestKind::foucault, 20.0L, 25.0L, 0.0L, 0.0L, 40.0L,
                       0.0L, 0.0L, ComputationTermination::floatingPointFault,
                       kRuntimeDivisionByZero},
        // The fit's sums of abscissa times reading exceed the largest number.
        BadMeasurement{"ReadingsNearTheLargestNumber", TestKind::foucault, 0.0L, 20.0L, 1e4932L,
                       0.0L, 45.0L, 1e4932L, 0.0L, ComputationTermination::floatingPointFault,
                       kRuntimeOverflow},
        // r^3 underflows to 0 for both zones: the normal matrix of the lateral
        // fit is not positive definite.
        BadMeasurement{"CausticZonesATinyDistanceFromTheAxis", TestKind::caustic, 0.0L, 1e-2000L,
                       1000.0L, 0.0L, 2e-2000L, 1000.0L, 0.0L, ComputationTermination::fatalMessage,
                       1}),
    [](const testing::TestParamInfo<BadMeasurement>& p) { return std::string(p.param.name); });

TEST_F(MaskedReduction, AReadingThatIsNotANumberIsAFailedReduction) {
  ReductionState state = Measurement(Mirrors()[0]);
  state.capX[3] = std::nanl("");
  const ComputationOutcome outcome = TryReduceAndEvaluate(state);
  EXPECT_FALSE(outcome.ok());
  EXPECT_TRUE(outcome.termination == ComputationTermination::floatingPointFault ||
              outcome.termination == ComputationTermination::nonFiniteResult)
      << outcome.message;
}

TEST_F(MaskedReduction, AnUnusableMeasurementIsAFailedReductionWithItsMessage) {
  ReductionState state = Measurement(Mirrors()[0]);
  state.innerRadius = state.outerRadius;
  const ComputationOutcome outcome = TryReduceAndEvaluate(state);
  EXPECT_EQ(outcome.termination, ComputationTermination::fatalMessage);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.message, "Input error:  inner diameter not below the mirror diameter.");
}

}  // namespace

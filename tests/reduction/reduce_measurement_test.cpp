// The reduction's entry point: what it takes (a fresh record with a usable
// measurement), what it refuses, and that a spent record cannot pass for a
// fresh one.
#include "reduction/reduce_measurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "reduction_fixture.h"
#include "runtime/fatal_message.h"
#include "support/exact_mirror.h"
#include "support/reduction_figures.h"

namespace {

constexpr ExtReal kFourZoneFocalTolerance = 0.01L;  // mm
constexpr ExtReal kFourZoneConicTolerance = 0.01L;

// An 8-inch f/6 paraboloid read at four Foucault zones.
ReductionState EightInchMeasurement() {
  MirrorShape mirror;
  mirror.outerRadius = 101.6L;
  mirror.vertexRadius = 2438.4L;
  mirror.conicConstant = -1.0L;
  const std::vector<ExtReal> zones = {20.0L, 45.0L, 70.0L, 95.0L};
  ReductionState state = ExactMeasurement(mirror, TestKind::foucault, 0.0L, zones);
  state.title = "8 inch f/6";
  state.summaryLines[1] = state.title;
  state.summaryLines[2] = "Moving-source Foucault";
  return state;
}

TEST(ReduceMeasurement, ReducesAFreshRecordAndMarksItReduced) {
  ReductionState state = EightInchMeasurement();
  ReduceMeasurement(state);
  EXPECT_TRUE(state.reduced);
  EXPECT_FALSE(state.odeRestart);
  ASSERT_EQ(state.profileLast, 102);
  EXPECT_EQ(state.profileR[102], 101.6L);
  // The paraboloid's own figures, to the accuracy of four zones (the exact
  // mirror reduction tests bound it closely).
  EXPECT_EXT_NEAR(state.focalLength, 1219.2L, kFourZoneFocalTolerance);
  EXPECT_EXT_NEAR(state.conicB, -1.0L, kFourZoneConicTolerance);
}

TEST(ReduceMeasurement, AFreshCopyOfAReducedRecordReducesToTheSameBits) {
  ReductionState first = EightInchMeasurement();
  ReduceMeasurement(first);
  ReductionState second = MeasurementOf(first);
  EXPECT_FALSE(second.reduced);
  EXPECT_TRUE(second.odeRestart);
  EXPECT_EQ(second.profileR.size(), 0);
  EXPECT_EQ(second.title, first.title);
  EXPECT_EQ(second.summaryLines[2], first.summaryLines[2]);
  EXPECT_EQ(second.summaryLines[3], "");
  ReduceMeasurement(second);
  EXPECT_EQ(FirstDifference(FiguresOf(second), FiguresOf(first)), "");
}

// A second integration would go on from the end of the first, giving a
// profile that starts where the first one ended; the check is on in every
// build, so no build gives that wrong result.
TEST(ReduceMeasurementDeathTest, ASpentRecordAbortsInsteadOfGivingAWrongResult) {
  ReductionState state = EightInchMeasurement();
  ReduceMeasurement(state);
  EXPECT_DEATH(ReduceMeasurement(state), "the record was reduced before");
  // Spent as soon as a reduction began, even one that failed.
  ReductionState failed = EightInchMeasurement();
  failed.innerRadius = 200.0L;
  EXPECT_THROW(ReduceMeasurement(failed), FatalMessage);
  EXPECT_DEATH(ReduceMeasurement(failed), "the record was reduced before");
}

struct FaultCase {
  const char* name;
  std::function<void(ReductionState&)> change;
  const char* fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class MeasurementFaultTest : public testing::TestWithParam<FaultCase> {};

// Each of these would make the reduction read or write outside its arrays (a
// grid with no points, a knot vector too short, a zone outside the knots).
TEST_P(MeasurementFaultTest, IsFoundAndTheReductionRefusesIt) {
  ReductionState state = EightInchMeasurement();
  GetParam().change(state);
  EXPECT_EQ(MeasurementFault(state), GetParam().fault);
  try {
    ReduceMeasurement(state);
    ADD_FAILURE() << "reduced an unusable measurement";
  } catch (const FatalMessage& message) {
    EXPECT_EQ(message.line(), GetParam().fault);
  }
}

const std::string kDiameter = "Input error:  mirror diameter not within the reduction's range.";
const std::string kInner = "Input error:  inner diameter not below the mirror diameter.";
const std::string kOrder = "Input error:  repeated zone radius or wrong order.";

INSTANTIATE_TEST_SUITE_P(
    Measurements, MeasurementFaultTest,
    testing::Values(
        FaultCase{"OneZone", [](ReductionState& s) { s.zoneCount = 1; },
                  "Need at least 2 measurements, more is merrier."},
        FaultCase{"MoreZonesThanTheArraysHold", [](ReductionState& s) { s.zoneCount = 5; },
                  "Input error:  fewer readings than zones."},
        FaultCase{"MoreZonesThanTheReductionHolds",
                  [](ReductionState& s) { s.zoneCount = kMaxZones + 1; },
                  "Input error:  more zones than the reduction holds."},
        FaultCase{"NoMirror", [](ReductionState& s) { s.outerRadius = 0.0L; }, kDiameter.c_str()},
        FaultCase{"MirrorLargerThanTheGrid",
                  [](ReductionState& s) { s.outerRadius = kMaxOuterRadius + 1.0L; },
                  kDiameter.c_str()},
        FaultCase{"MirrorRadiusNotANumber",
                  [](ReductionState& s) { s.outerRadius = std::nanl(""); }, kDiameter.c_str()},
        FaultCase{"NegativeHole", [](ReductionState& s) { s.innerRadius = -1.0L; }, kInner.c_str()},
        FaultCase{"HoleAsLargeAsTheMirror",
                  [](ReductionState& s) { s.innerRadius = s.outerRadius; }, kInner.c_str()},
        FaultCase{"ZoneOnTheAxis", [](ReductionState& s) { s.zoneRadius[1] = 0.0L; },
                  kOrder.c_str()},
        FaultCase{"RepeatedZone", [](ReductionState& s) { s.zoneRadius[3] = s.zoneRadius[2]; },
                  kOrder.c_str()},
        FaultCase{"ZoneRadiusNotANumber",
                  [](ReductionState& s) { s.zoneRadius[2] = std::nanl(""); }, kOrder.c_str()},
        FaultCase{"ZoneAMillimetreBeyondTheEdge",
                  [](ReductionState& s) { s.zoneRadius[4] = s.outerRadius + 1.0L; },
                  "Input error:  a zone lies 1 mm or more beyond the mirror edge."}),
    [](const testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

TEST(MeasurementFault, AcceptsTheEdgeCasesThatReduce) {
  ReductionState state = EightInchMeasurement();
  EXPECT_EQ(MeasurementFault(state), "");
  // A zone just inside the end knots, a mirror at the grid's capacity.
  state.zoneRadius[4] = state.outerRadius + 0.999L;
  EXPECT_EQ(MeasurementFault(state), "");
  state.outerRadius = kMaxOuterRadius;
  EXPECT_EQ(MeasurementFault(state), "");
}

}  // namespace

// The target's expected readings against the exact ray geometry of the test
// helper, which finds the same points by other means: the normal's crossing
// from z + r / z', the evolute, the envelope of the reflected rays.
#include "optics/expected_readings.h"

#include <gtest/gtest.h>

#include "optics_test_states.h"
#include "support/exact_mirror.h"

namespace {

// Both sides compute the same points in closed form; the envelope's
// derivatives and the Coddington focus differ by rounding only.
constexpr ExtReal kReadingRounding = 1.0e-9L;  // mm

constexpr ExtReal kConics[] = {0.0L, -0.6L, -1.0L, -1.2L, -3.0L, 0.5L};

TEST(ExpectedReadings, AreTheExactReadingsOfTheConicInEveryTestAndSourceMode) {
  for (ExtReal b : {0.0L, 25.0L}) {
    for (ExtReal k : kConics) {
      for (const optics_test::TestMode& test : optics_test::kTestModes) {
        SCOPED_TRACE(testing::Message()
                     << test.name << ", K = " << double(k) << ", hole radius " << double(b));
        MirrorShape mirror;
        mirror.outerRadius = 100.0L;
        mirror.innerRadius = b;
        mirror.vertexRadius = 2000.0L;
        mirror.conicConstant = k;
        // The same conic in the frame of the file, height 0 at the hole's edge.
        ConicProfile conic;
        conic.vertexRadius = mirror.vertexRadius;
        conic.conicConstant = k;
        conic.heightOffset = -ConicAt(conic, b).z;

        ReductionState state;
        state.testKind = test.kind;
        state.sourceDistance = test.sourceDistance;
        state.sourceMode = test.sourceDistance == 0.0L ? SourceMode::moving : SourceMode::fixed;
        for (ExtReal y : {b + 1.0L, 30.0L, 61.25L, 100.0L}) {
          SCOPED_TRACE(testing::Message() << "y = " << double(y));
          const ExpectedReading expected = ExpectedReadings(state, conic, y);
          const ZoneReading exact = ExactReadings(mirror, test.kind, test.sourceDistance, y);
          EXPECT_EXT_NEAR(expected.capX, exact.capX, kReadingRounding);
          EXPECT_EXT_NEAR(expected.capY, exact.capY, kReadingRounding);
        }
      }
    }
  }
}

// A sphere read with a moving source returns every zone's light to its
// centre: the readings do not move from zone to zone.
TEST(ExpectedReadings, OfASphereWithAMovingSourceAreItsCentre) {
  ConicProfile sphere;
  sphere.vertexRadius = 1500.0L;
  sphere.conicConstant = 0.0L;
  sphere.heightOffset = 0.25L;
  ReductionState state;
  state.sourceMode = SourceMode::moving;
  for (TestKind kind : {TestKind::foucault, TestKind::caustic, TestKind::poorMan}) {
    state.testKind = kind;
    for (ExtReal y : {5.0L, 75.0L}) {
      const ExpectedReading reading = ExpectedReadings(state, sphere, y);
      EXPECT_EXT_NEAR(reading.capX, 1500.25L, 1.0e-12L);
      EXPECT_EXT_NEAR(reading.capY, 0.0L, 1.0e-12L);
    }
  }
}

}  // namespace

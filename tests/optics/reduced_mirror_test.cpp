// The surface pass after the whole reduction of an exactly measured
// paraboloid, in every test and source mode: the readings of the best-fit
// parabola are the exact readings of that parabola, they lie close to the
// fitted readings, the error is a nanometre or so and the Strehl ratio 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <vector>

#include "numerics/bessel.h"
#include "optics/evaluate_mirror.h"
#include "optics/evaluate_surface.h"
#include "optics/far_field.h"
#include "optics_test_states.h"
#include "reduction/reduce_measurement.h"
#include "support/exact_mirror.h"

namespace {

using optics_test::RecordingFarFieldSink;
using optics_test::RecordingSurfaceSink;

// A 200 mm f/5 paraboloid, with and without a 50 mm hole.
constexpr ExtReal kVertexRadius = 2000.0L;
constexpr ExtReal kOuterRadius = 100.0L;

// The parabola's readings against the exact geometry of that same parabola:
// rounding only.
constexpr ExtReal kReadingTolerance = 1e-9L;  // mm
// At the zone radii the fits pass through the exact readings, so there the
// fitted and the parabola's readings differ only as the reduced parabola
// differs from the mirror: its vertex radius is off by some 0.006 mm, which
// moves a fixed-source reading by up to 2.3 times as much.
constexpr ExtReal kZoneTolerance = 0.02L;  // mm
// Height errors of a nanometre or so, a few at the edge, where the readings
// are extrapolated beyond the last zone.
constexpr ExtReal kHeightTolerance = 5e-6L;  // mm, 5 nm
// The Strehl ratio falls below 1 by at most the mean square phase, (K e)^2.
constexpr ExtReal kStrehlTolerance =
    (kPhasePerMm * kHeightTolerance) * (kPhasePerMm * kHeightTolerance);

ReductionState ReduceParaboloid(const MirrorShape& mirror, const optics_test::TestMode& test,
                                const std::vector<ExtReal>& zones) {
  ReductionState state = ExactMeasurement(mirror, test.kind, test.sourceDistance, zones);
  ReduceMeasurement(state);
  return state;
}

TEST(ReducedMirror, ParabolaReadingsOfAReducedParaboloidAreItsExactReadings) {
  ASSERT_TRUE(BuildBesselTables());
  for (ExtReal b : {0.0L, 25.0L}) {
    MirrorShape mirror;
    mirror.outerRadius = kOuterRadius;
    mirror.innerRadius = b;
    mirror.vertexRadius = kVertexRadius;
    mirror.conicConstant = -1.0L;
    const std::vector<ExtReal> zones =
        b > 0.0L
            ? std::vector<ExtReal>{30.0L, 40.0L, 50.0L, 60.0L, 68.0L, 76.0L, 84.0L, 91.0L, 97.0L}
            : std::vector<ExtReal>{10.0L, 22.0L, 34.0L, 46.0L, 58.0L, 70.0L, 82.0L, 94.0L};
    for (const optics_test::TestMode& test : optics_test::kTestModes) {
      SCOPED_TRACE(testing::Message() << test.name << ", hole radius " << double(b));
      ReductionState state = ReduceParaboloid(mirror, test, zones);
      std::feclearexcept(FE_ALL_EXCEPT);
      RecordingSurfaceSink rows;
      EvaluateMirror(state, rows);
      RecordingFarFieldSink farField;
      WriteFarFieldSection(state, farField);
      EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW));

      // The fitted parabola X = c0 + y^2/(2R') is the paraboloid of vertex
      // radius R' raised by offset = c0 + b^2/(2R') above the file's frame
      // (height 0 at b); against it a fixed source sits offset nearer.
      const ExtReal bigR = state.curvatureRadius;
      MirrorShape fitted = mirror;
      fitted.vertexRadius = bigR;
      const ExtReal offset = state.parabolaC0 + b * b / (2.0L * bigR);
      const ExtReal source = test.sourceDistance == 0.0L ? 0.0L : test.sourceDistance - offset;
      ASSERT_FALSE(rows.rows.empty());
      std::size_t zoneRows = 0;
      for (const SurfaceRow& row : rows.rows) {
        SCOPED_TRACE(testing::Message() << "y = " << double(row.y));
        const ZoneReading exact = ExactReadings(fitted, test.kind, source, row.y);
        EXPECT_EXT_NEAR(row.pCapX + bigR, exact.capX + offset, kReadingTolerance);
        EXPECT_EXT_NEAR(row.pCapY, exact.capY, kReadingTolerance);
        if (std::find(zones.begin(), zones.end(), row.y) != zones.end()) {
          ++zoneRows;
          EXPECT_EXT_NEAR(row.fitX, row.pCapX, kZoneTolerance);
          EXPECT_EXT_NEAR(row.fitY, row.pCapY, kZoneTolerance);
        }
        EXPECT_EXT_NEAR(row.delX / 1000000.0L, 0.0L, kHeightTolerance);
      }
      EXPECT_EQ(zoneRows, zones.size());
      EXPECT_EXT_NEAR(state.strehlRatio, 1.0L, kStrehlTolerance);
    }
  }
}

}  // namespace

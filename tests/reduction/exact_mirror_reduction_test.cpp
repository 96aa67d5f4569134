// The whole reduction, from zone readings to focal length and conic constant,
// for conic mirrors whose exact readings follow from ray geometry, in every
// test and source mode, with and without a central hole.
//
// Error budget. The readings are fitted linearly in s = r^p between zones and
// beyond the first and the last; the difference from the exact readings,
// measured here on a fine grid, is the method's own error. It changes the slope
// by (r dX + R dY) / R^2 at most (the normal's or the reflected ray's angle per
// unit of reading, X - z staying within 10 % of R), or for the poor man's
// caustic test the curvature by dX / R^2; integrating gives a bound eps of the
// height error over [b, a]. The least-squares fits turn a height error eps into
// coefficient errors of at most L eps, L being the L1 norm of the fit's
// functional: for b <= a/4, |dc2| <= 3.2 eps/a^2 (parabola, weight r dr),
// |dd1| <= 13.5 eps/a^2 and |dd2| <= 13.1 eps/a^4 (conic, weight dr).
// The 1 mm Runge-Kutta steps add nearly nothing to the heights (below 1e-10 mm)
// but integrate the moments by Simpson's rule, whose bias h^4 (f'''(a) -
// f'''(b)) / 2880 shifts the conic constant up by 1.0e-4 (no hole) to 1.7e-4
// (b = a/4) and the vertex radius by 1e-7 of itself for these mirrors; in the
// parabola's residual it nearly cancels, leaving an RMS floor of a few tenths
// of a nanometre.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reduction/reading_fit.h"
#include "reduction/reduce_measurement.h"
#include "reduction_fixture.h"
#include "support/exact_mirror.h"

namespace {

constexpr ExtReal kVertexRadius = 2000.0L;  // a 200 mm f/5 mirror
constexpr ExtReal kOuterRadius = 100.0L;
constexpr ExtReal kHoleRadius = 25.0L;
constexpr ExtReal kFixedSource = 2000.0L;

constexpr ExtReal kParabolaL1 = 3.2L;
constexpr ExtReal kConicL1D1 = 13.5L;
constexpr ExtReal kConicL1D2 = 13.1L;
constexpr ExtReal kRungeKuttaHeight = 1.0e-10L;  // mm
constexpr ExtReal kSimpsonConicB = 3.0e-4L;
constexpr ExtReal kSimpsonRelRadius = 2.0e-7L;
constexpr ExtReal kSimpsonRelFocal = 2.0e-8L;
constexpr ExtReal kRmsFloor = 0.3e-6L;  // mm
// Grid on which the fitted readings are compared with the exact ones.
constexpr ExtReal kSampleStep = 0.25L;

struct Shape {
  const char* name;
  ExtReal conicConstant;
};
constexpr Shape kShapes[] = {
    {"paraboloid", -1.0L}, {"sphere", 0.0L}, {"hyperboloid", -2.0L}, {"ellipsoid", -0.5L}};

struct TestMode {
  const char* name;
  TestKind kind;
  ExtReal sourceDistance;
};
constexpr TestMode kTests[] = {{"moving Foucault", TestKind::foucault, 0.0L},
                               {"fixed Foucault", TestKind::foucault, kFixedSource},
                               {"moving caustic", TestKind::caustic, 0.0L},
                               {"fixed caustic", TestKind::caustic, kFixedSource},
                               {"moving poor man's", TestKind::poorMan, 0.0L},
                               {"fixed poor man's", TestKind::poorMan, kFixedSource}};

// Zones about 12 mm apart from near the centre, or 10 mm from the hole's edge.
const std::vector<ExtReal> kZones = {10.0L, 22.0L, 34.0L, 46.0L, 58.0L, 70.0L, 82.0L, 94.0L};
const std::vector<ExtReal> kHoleZones = {30.0L, 40.0L, 50.0L, 60.0L, 68.0L,
                                         76.0L, 84.0L, 91.0L, 97.0L};

MirrorShape Mirror(ExtReal conicConstant, ExtReal b) {
  MirrorShape mirror;
  mirror.outerRadius = kOuterRadius;
  mirror.innerRadius = b;
  mirror.vertexRadius = kVertexRadius;
  mirror.conicConstant = conicConstant;
  return mirror;
}

// The bound eps of the height error that the linear interpolation of the
// readings causes, from the fitted and the exact readings on the sample grid.
ExtReal HeightErrorBound(const ReductionState& state, const MirrorShape& mirror,
                         const TestMode& test) {
  const ExtReal rc = kVertexRadius;
  const ExtReal b = state.innerRadius;
  const ExtReal a = state.outerRadius;
  const auto pX = std::int16_t(test.kind == TestKind::foucault ? 1 : 2);
  ExtReal eps = 0.0L;
  ExtReal slopeError = 0.0L;  // poor man's caustic test: integrated from the axis
  const int samples = int(std::ceil(a / kSampleStep));
  for (int i = 0; i < samples; ++i) {
    const ExtReal r = (ExtReal(i) + 0.5L) * kSampleStep;
    const ZoneReading exact = ExactReadings(mirror, test.kind, test.sourceDistance, r);
    const ExtReal dX = std::fabs(SplineValue(state, r, pX, state.knotsX, state.coefX) - exact.capX);
    ExtReal dY = 0.0L;
    if (test.kind == TestKind::caustic) {
      dY = std::fabs(SplineValue(state, r, 3, state.knotsY, state.coefY) - exact.capY);
    }
    if (test.kind == TestKind::poorMan) {
      slopeError += 1.1L * dX / (rc * rc) * kSampleStep;
      if (r > b) eps += slopeError * kSampleStep;
    } else if (r > b) {
      eps += 1.1L * (r * dX + rc * dY) / (rc * rc) * kSampleStep;
    }
  }
  return eps;
}

// The focal length of the best-fit parabola of the exact profile, from its
// moments by Cramer's rule.
ExtReal ExactBestFitFocalLength(const MirrorShape& mirror) {
  const ExtReal b = mirror.innerRadius;
  const ExtReal a = mirror.outerRadius;
  const auto z = [&](ExtReal r) { return SurfaceHeight(mirror, r); };
  const ExtReal p1 = (std::pow(a, 2) - std::pow(b, 2)) / 2.0L;
  const ExtReal p3 = (std::pow(a, 4) - std::pow(b, 4)) / 4.0L;
  const ExtReal p5 = (std::pow(a, 6) - std::pow(b, 6)) / 6.0L;
  const ExtReal s1 = GaussIntegral([&](ExtReal r) { return z(r) * r; }, b, a);
  const ExtReal s3 = GaussIntegral([&](ExtReal r) { return z(r) * r * r * r; }, b, a);
  const ExtReal c2 = (p1 * s3 - p3 * s1) / (p1 * p5 - p3 * p3);
  return 0.25L / c2;
}

class ExactMirrorReduction : public FloatingPointFaultFree {};

TEST_F(ExactMirrorReduction, GivesTheFocalLengthAndConicConstantOfEveryConicInEveryTest) {
  for (ExtReal b : {0.0L, kHoleRadius}) {
    for (const Shape& shape : kShapes) {
      for (const TestMode& test : kTests) {
        SCOPED_TRACE(testing::Message()
                     << shape.name << ", " << test.name << ", hole radius " << double(b));
        const MirrorShape mirror = Mirror(shape.conicConstant, b);
        MirrorSetup setup;
        setup.testKind = test.kind;
        setup.sourceDistance = test.sourceDistance;
        setup.outerRadius = kOuterRadius;
        setup.innerRadius = b;
        setup.zoneRadius = b > 0.0L ? kHoleZones : kZones;
        for (ExtReal r : setup.zoneRadius) {
          const ZoneReading reading = ExactReadings(mirror, test.kind, test.sourceDistance, r);
          setup.capX.push_back(reading.capX);
          setup.capY.push_back(reading.capY);
        }
        ReductionState state = MakeMeasurement(setup);
        ReduceMeasurement(state);

        const ExtReal a = kOuterRadius;
        const ExtReal rc = kVertexRadius;
        const ExtReal k = shape.conicConstant;
        // The rim slope of the poor man's caustic test with a hole is short by
        // (b/R)^5/4 (see the surface integration tests), a tilt over [b, a];
        // twice that covers the higher orders.
        const ExtReal rim = std::pow(b / rc, 5) / 2.0L * (a - b);
        const ExtReal eps = HeightErrorBound(state, mirror, test) + kRungeKuttaHeight + rim;

        ExtReal worst = 0.0L;
        ExtReal worstAt = 0.0L;
        for (int i = 0; i <= state.profileLast; ++i) {
          const ExtReal r = state.profileR[i];
          const ExtReal deviation = std::fabs(state.profileZ[i] - SurfaceHeight(mirror, r));
          if (deviation > worst) {
            worst = deviation;
            worstAt = r;
          }
        }
        EXPECT_LE(worst, eps) << "profile deviation worst at r = " << double(worstAt);

        const ExtReal focal = ExactBestFitFocalLength(mirror);
        const ExtReal focalTolerance =
            focal * (4.0L * kParabolaL1 * eps * focal / (a * a) + kSimpsonRelFocal);
        EXPECT_EXT_NEAR(state.focalLength, focal, focalTolerance);
        EXPECT_EXT_NEAR(state.curvatureRadius, 2.0L * focal, 2.0L * focalTolerance);

        // The conic fit leaves out (1 + K)^2 r^6 / (16 R^5), which shifts K by
        // up to (1 + K)^2 (a/R)^2 and the vertex radius by (1 + K)^2 (a/R)^4.
        const ExtReal ratio2 = (a / rc) * (a / rc);
        const ExtReal omitted = (1.0L + k) * (1.0L + k) * ratio2;
        const ExtReal d1Rel = kConicL1D1 * eps * 2.0L * rc / (a * a);
        const ExtReal conicBTolerance = 8.0L * rc * rc * rc * kConicL1D2 * eps / std::pow(a, 4) +
                                        3.0L * std::fabs(1.0L + k) * d1Rel + omitted +
                                        kSimpsonConicB;
        EXPECT_EXT_NEAR(state.conicB, k, conicBTolerance);
        EXPECT_EXT_NEAR(state.conicR, rc, rc * (d1Rel + omitted * ratio2 + kSimpsonRelRadius));

        if (k == -1.0L) {
          EXPECT_EXT_NEAR(state.focalLength, rc / 2.0L, focalTolerance);
          EXPECT_LE(state.rmsDeviation, eps + kRmsFloor);
        }
      }
    }
  }
}

}  // namespace

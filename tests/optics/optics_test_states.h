// Small hand-built states for the optics tests: a radial grid laid out the way
// the surface integration lays it out, a best-fit parabola, reading curves
// that are straight lines in the fit abscissa, and sinks that record what the
// evaluations hand them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <string>
#include <vector>

#include "model/reduction_state.h"
#include "model/test_kind.h"
#include "numerics/ext_real.h"
#include "optics/row_sinks.h"
#include "optics/surface_row.h"

namespace optics_test {

// |a - b| <= tolerance in extended precision (EXPECT_NEAR rounds to double,
// which hides the last 11 bits).
inline testing::AssertionResult ExtNear(const char* aText, const char* bText,
                                        const char* toleranceText, ExtReal a, ExtReal b,
                                        ExtReal tolerance) {
  const ExtReal difference = std::fabs(a - b);
  if (difference <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << std::setprecision(21) << aText << " = " << a << " and " << bText << " = " << b
         << " differ by " << difference << ", more than " << toleranceText << " = " << tolerance;
}

// Grid b, b + 1, b + 2, ... (each the previous plus 1) up to a, with a as the
// last point when a - b is not whole; profileZ all 0.
inline ReductionState MakeGridState(ExtReal b, ExtReal a) {
  ReductionState state;
  state.innerRadius = b;
  state.outerRadius = a;
  std::vector<ExtReal> radii;
  ExtReal stepEnd = b;
  while (stepEnd <= a) {
    radii.push_back(stepEnd);
    stepEnd = stepEnd + 1.0L;
  }
  if (stepEnd != a + 1.0L) radii.push_back(a);
  const int count = int(radii.size());
  state.profileLast = std::int16_t(count - 1);
  state.profileR.assign(count);
  state.profileZ.assign(count, 0.0L);
  for (int i = 0; i < count; ++i) state.profileR[i] = radii[std::size_t(i)];
  return state;
}

// The parabola X = c2 y^2 + c0 with its focal length and vertex radius of
// curvature.
inline void SetParabola(ReductionState& state, ExtReal c2, ExtReal c0) {
  state.parabolaC2 = c2;
  state.parabolaC0 = c0;
  state.focalLength = 0.25L / c2;
  state.curvatureRadius = state.focalLength * 2.0L;
}

// The parabola's height at y, in the order of arithmetic of the surface pass,
// so that a profile made from it has an error of exactly 0.
inline ExtReal ParabolaHeight(const ReductionState& state, ExtReal y) {
  return state.parabolaC2 * (y * y) + state.parabolaC0;
}

inline void FillPerfectSurface(ReductionState& state) {
  for (int i = 0; i <= state.profileLast; ++i) {
    state.profileZ[i] = ParabolaHeight(state, state.profileR[i]);
  }
}

inline ExtReal Power(ExtReal r, int p) {
  ExtReal s = r;
  for (int k = 1; k < p; ++k) s = s * r;
  return s;
}

// A reading curve alpha + beta s in s = r^p, as the order-2 fit of two zones
// represents it: knots -1, -1, f(a + 1), f(a + 1) and the line's values at the
// two inner knots as coefficients.
inline void SetLinearReadingFit(ReductionState& state, int p, ExtReal alpha, ExtReal beta,
                                RealArray1& knots, RealArray1& coefs) {
  state.splineOrder = 2;
  state.knotCount = 4;
  state.coefCount = 2;
  const ExtReal end = Power(state.outerRadius + 1.0L, p);
  knots.assign(4);
  knots[1] = -1.0L;
  knots[2] = -1.0L;
  knots[3] = end;
  knots[4] = end;
  coefs.assign(2);
  coefs[1] = alpha - beta;
  coefs[2] = alpha + beta * end;
}

class RecordingSurfaceSink : public SurfaceRowSink {
 public:
  void BeginSurfaceSection() override { events += 'b'; }
  void WriteSurfaceRow(const SurfaceRow& row) override {
    events += 'r';
    rows.push_back(row);
  }
  void EndSurfaceSection() override { events += 'e'; }
  std::string events;  // 'b' begin, 'r' a row, 'e' end, in the order they came
  std::vector<SurfaceRow> rows;
};

struct FarFieldEvent {
  enum Kind { begin, row, end } kind = row;
  ExtReal ang = 0.0L;
  ExtReal airy = 0.0L;
  ExtReal psf = 0.0L;
  ExtReal eer = 0.0L;
  bool first = false;
};

class RecordingFarFieldSink : public FarFieldSink {
 public:
  void BeginFarFieldSection() override { events.push_back({FarFieldEvent::begin}); }
  void WriteFarFieldRow(ExtReal ang, ExtReal airy, ExtReal psf, ExtReal eer, bool first) override {
    events.push_back({FarFieldEvent::row, ang, airy, psf, eer, first});
    rows.push_back(events.back());
  }
  void EndSection() override { events.push_back({FarFieldEvent::end}); }
  std::vector<FarFieldEvent> events;
  std::vector<FarFieldEvent> rows;
};

// Every test kind, with a moving source and with a fixed one: the six ways a
// mirror can be read, for the tests that check a result in each of them.
struct TestMode {
  const char* name;
  TestKind kind;
  ExtReal sourceDistance;  // 0: moving source
};
inline constexpr TestMode kTestModes[] = {{"moving Foucault", TestKind::foucault, 0.0L},
                                          {"fixed Foucault", TestKind::foucault, 2000.0L},
                                          {"moving caustic", TestKind::caustic, 0.0L},
                                          {"fixed caustic", TestKind::caustic, 2100.0L},
                                          {"moving poor man's", TestKind::poorMan, 0.0L},
                                          {"fixed poor man's", TestKind::poorMan, 1900.0L}};

}  // namespace optics_test

#define EXPECT_EXT_NEAR(a, b, tolerance) EXPECT_PRED_FORMAT3(optics_test::ExtNear, a, b, tolerance)

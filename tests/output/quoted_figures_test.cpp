// The figures to quote of exactly measured mirrors, by ray geometry: against
// their own reference (the least-squares paraboloid for a paraboloid, the
// target conic otherwise) they come out free of the method's error at every
// mask layout and test, while the error that was taken out is reported; a
// ring of known height shows its height; and the region and the trapezoid
// figures against hand calculations.
#include "results/quoted_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "model/optical_units.h"
#include "numerics/bessel.h"
#include "numerics/linear_interpolation.h"
#include "numerics/phase_sincos.h"
#include "optics/error_figures.h"
#include "support/exact_mirror.h"
#include "support/exact_reduction.h"
#include "support/reduction_figures.h"

namespace {

using exact_reduction::ReduceExactReadings;

struct Layout {
  const char* name;
  ExtReal outerRadius;   // mm
  ExtReal vertexRadius;  // mm
  ExtReal holeRadius;    // mm
  std::vector<ExtReal> edges;
};

// n equal-area apertures from the hole (or the axis) to the edge.
std::vector<ExtReal> EqualAreaEdges(int n, ExtReal a, ExtReal b) {
  std::vector<ExtReal> edges;
  for (int k = 0; k <= n; ++k) edges.push_back(std::sqrt(b * b + (a * a - b * b) * k / n));
  return edges;
}

std::vector<Layout> Layouts() {
  return {
      {"3 equal-area zones, 200 mm f/5", 100.0L, 2000.0L, 0.0L, EqualAreaEdges(3, 100.0L, 0.0L)},
      {"5 equal-area zones, 200 mm f/5", 100.0L, 2000.0L, 0.0L, EqualAreaEdges(5, 100.0L, 0.0L)},
      {"9 equal-area zones, 200 mm f/5", 100.0L, 2000.0L, 0.0L, EqualAreaEdges(9, 100.0L, 0.0L)},
      {"7 zones, 16 inch f/4.5", 203.2L, 3657.6L, 0.0L, EqualAreaEdges(7, 203.2L, 0.0L)},
      {"4 zones, 310 mm f/5.6", 155.0L, 3477.0L, 0.0L, {0.0L, 55.0L, 95.0L, 130.0L, 155.0L}},
      {"5 zones with a 50 mm hole, 200 mm f/5", 100.0L, 2000.0L, 25.0L,
       EqualAreaEdges(5, 100.0L, 25.0L)},
  };
}

struct Mode {
  const char* name;
  TestKind kind;
  ExtReal sourceOffset;  // from the vertex radius; NAN: moving source
};
const Mode kModes[] = {{"moving Foucault", TestKind::foucault, NAN},
                       {"fixed Foucault", TestKind::foucault, 0.0L},
                       {"moving caustic", TestKind::caustic, NAN},
                       {"fixed caustic", TestKind::caustic, 100.0L},
                       {"moving poor man's", TestKind::poorMan, NAN},
                       {"fixed poor man's", TestKind::poorMan, -100.0L}};

std::vector<ExtReal> ZoneRadii(const Layout& layout) {
  std::vector<ExtReal> zones;
  for (std::size_t i = 1; i < layout.edges.size(); ++i) {
    zones.push_back((layout.edges[i - 1] + layout.edges[i]) * 0.5L);
  }
  return zones;
}

struct Quoted {
  QuotedFigures figures;
  bool fitted = false;
};

Quoted QuoteExact(const MirrorShape& mirror, const Mode& mode, const Layout& layout,
                  ExtReal reference) {
  const ExtReal source =
      std::isnan(mode.sourceOffset) ? 0.0L : layout.vertexRadius + mode.sourceOffset;
  const ReductionState state = ReduceExactReadings(mirror, mode.kind, source, ZoneRadii(layout));
  const TargetEvaluation target = EvaluateTarget(state, reference);
  if (target.fit.status != ConicFitStatus::converged) return {};
  const TargetCorrection correction = CorrectionAgainstTarget(state, target);
  if (correction.bestFit.status != ConicFitStatus::converged) return {};
  return {QuoteFigures(state, target, correction, RegionOf(state, layout.edges)), true};
}

MirrorShape MirrorOf(const Layout& layout, ExtReal k) {
  MirrorShape mirror;
  mirror.outerRadius = layout.outerRadius;
  mirror.innerRadius = layout.holeRadius;
  mirror.vertexRadius = layout.vertexRadius;
  mirror.conicConstant = k;
  return mirror;
}

class QuotedFiguresTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
};

TEST_F(QuotedFiguresTest, AnExactMirrorQuotesNoErrorAgainstItsOwnReferenceAtEveryLayout) {
  for (const Layout& layout : Layouts()) {
    for (const ExtReal k : {-1.0L, -0.6L, -1.2L, 0.0L}) {
      for (const Mode& mode : kModes) {
        // Every test for the paraboloid; the other conics in one test each
        // of the knife-edge and the caustic kind.
        if (k != -1.0L && mode.kind == TestKind::poorMan) continue;
        SCOPED_TRACE(testing::Message()
                     << layout.name << ", K = " << double(k) << ", " << mode.name);
        const Quoted q = QuoteExact(MirrorOf(layout, k), mode, layout, k);
        ASSERT_TRUE(q.fitted);
        EXPECT_EQ(q.figures.paraboloid, k == -1.0L);
        EXPECT_LE(q.figures.measured.pvNm, 1.0L);
        EXPECT_LE(q.figures.wholePupil.pvNm, 1.0L);
        EXPECT_GE(q.figures.measured.strehl, 0.9999L);
        EXPECT_EQ(q.figures.conicVerdict, "on target");
        EXPECT_EQ(q.figures.pvVerdict, "meets λ/4");
        EXPECT_NEAR(double(q.figures.conicConstant), double(k), 1.0e-3);
        EXPECT_NEAR(double(q.figures.vertexRadius), double(layout.vertexRadius), 1.0e-3);
        EXPECT_TRUE(q.figures.polish.empty())
            << "stands highest at " << double(q.figures.polish.front().radius);
      }
    }
  }
}

// The method's error that is taken out: a knife-edge test of a paraboloid at
// few zones bends the reduced profile by several nm, which the quoted block
// must report rather than hide.
TEST_F(QuotedFiguresTest, TheMethodsErrorTakenOutIsReported) {
  const Layout layout = Layouts()[4];  // four zones, 310 mm
  const Quoted q = QuoteExact(MirrorOf(layout, -1.0L), kModes[1], layout, -1.0L);
  ASSERT_TRUE(q.fitted);
  EXPECT_GT(q.figures.methodErrorPvNm, 5.0L);
  EXPECT_GT(q.figures.methodErrorPvNm, 10.0L * q.figures.measured.pvNm);
}

// A paraboloid with a 30 nm ring 20 mm wide at 60 mm (the bundled 200 mm
// examples' mirror): the quoted P-V is the ring's, less what the refitted
// paraboloid takes of it, within a few nm.
TEST_F(QuotedFiguresTest, ARingOfKnownHeightQuotesItsHeight) {
  for (const bool hole : {false, true}) {
    const MirrorShape mirror = RingedParaboloidExampleMirror(hole);
    // The examples' zones (with the hole's first one left out), their edges
    // halfway between them.
    std::vector<ExtReal> edges{mirror.innerRadius};
    std::vector<ExtReal> zones;
    for (const ExtReal r : exact_reduction::kNineZones) {
      if (r > mirror.innerRadius) zones.push_back(r);
    }
    for (std::size_t i = 0; i < zones.size(); ++i) {
      edges.push_back(2.0L * zones[i] - edges.back());
    }
    Layout layout{"the examples' zones", mirror.outerRadius, mirror.vertexRadius,
                  mirror.innerRadius, edges};
    for (const Mode& mode : kModes) {
      // The poor man's test from the edge of a hole reads the ring through
      // its first zone, 8 mm from the ring's flank: the ring's own
      // interpolation error (not the conic's, which is what is taken out)
      // doubles it there, as the classic reduction of that example shows.
      if (hole && mode.kind == TestKind::poorMan) continue;
      SCOPED_TRACE(testing::Message() << mode.name << (hole ? ", with hole" : ""));
      const Quoted q = QuoteExact(mirror, mode, layout, -1.0L);
      ASSERT_TRUE(q.fitted);
      EXPECT_NEAR(double(q.figures.measured.pvNm), 30.0, 5.0);
      ASSERT_FALSE(q.figures.polish.empty());
      EXPECT_NEAR(double(q.figures.polish.front().radius), 60.0, 12.0);
    }
  }
}

// e = r / 100 mm on [0, 100] over the 1 mm grid: P-V 0.01 mm; the area mean
// of r with weight r dr is 2/3 of the edge, the mean of r^2 half its square,
// so the RMS about the mean is 100 sqrt(1/2 - 4/9) / 100 = sqrt(1/18) of
// 0.01 mm; the trapezoids are exact for the linear part to 1e-4.
TEST(QuotedFigureSums, ALinearErrorHasTheRmsOfAHandCalculation) {
  Profile grid;
  grid.profileLast = 100;
  grid.profileR = RealArray0(101, 0.0L);
  RealArray0 e(101, 0.0L);
  for (int i = 0; i <= 100; ++i) {
    grid.profileR[i] = ExtReal(i);
    e[i] = 0.0001L * i;
  }
  const ErrorFigures f = ErrorFiguresOver(grid, e, 0.0L, 100.0L);
  EXPECT_NEAR(double(f.pvNm), 10000.0, 1e-9);
  EXPECT_NEAR(double(f.rmsNm), 10000.0 * std::sqrt(1.0 / 18.0), 0.5);
  // Over [20.5, 40.5] the ends are interpolated.
  const ErrorFigures part = ErrorFiguresOver(grid, e, 20.5L, 40.5L);
  EXPECT_NEAR(double(part.pvNm), 2000.0, 1e-9);
}

// The figures from a plan of the samples, as every trial takes them, are the
// bits of the samples formed for the one error: the ends read between grid
// points by LinearAt, the weights of the trapezoids beside each sample, the
// extremes over all of them; on regions inside the grid, on its points,
// beyond its ends and empty, for a rough error.
TEST(QuotedFigureSums, ThePlannedSamplesGiveTheBitsOfTheSamplesFormedEachTime) {
  Profile grid;
  grid.profileLast = 60;
  grid.profileR = RealArray0(61, 0.0L);
  RealArray0 e(61, 0.0L);
  for (int i = 0; i <= 60; ++i) {
    grid.profileR[i] = i == 60 ? 59.4L : 3.0L + ExtReal(i) * 0.94L;
    e[i] = 1.0e-4L * std::sin(0.37L * i) + 2.0e-5L * ExtReal(i % 7);
  }
  // The figures as the samples (r, e) formed once for the error give them.
  const auto formed = [&](ExtReal inner, ExtReal outer) {
    const auto at = [&](ExtReal r) {
      return LinearAt(
          61, [&](std::size_t i) { return grid.profileR[int(i)]; },
          [&](std::size_t i) { return e[int(i)]; }, r);
    };
    std::vector<std::pair<ExtReal, ExtReal>> s{{inner, at(inner)}};
    for (int i = 0; i <= 60; ++i) {
      const ExtReal r = grid.profileR[i];
      if (r > inner && r < outer) s.emplace_back(r, e[i]);
    }
    if (outer > inner) s.emplace_back(outer, at(outer));
    ExtReal high = s.front().second, low = high;
    ExtReal area = 0.0L, first = 0.0L, second = 0.0L, re = 0.0L, im = 0.0L;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto [r, v] = s[i];
      high = std::max(high, v);
      low = std::min(low, v);
      const ExtReal left = i > 0 ? r - s[i - 1].first : 0.0L;
      const ExtReal right = i + 1 < s.size() ? s[i + 1].first - r : 0.0L;
      const ExtReal w = (left + right) * 0.5L * r;
      if (w == 0.0L) continue;
      area += w;
      first += w * v;
      second += w * v * v;
      const SinCos phase = PhaseSinCos(kPhasePerMm * v);
      re += w * phase.cos;
      im += w * phase.sin;
    }
    if (area <= 0.0L) return InWaves(high - low, 0.0L, 1.0L);
    const ExtReal mean = first / area;
    return InWaves(high - low, std::sqrt(std::max(0.0L, second / area - mean * mean)),
                   (re * re + im * im) / (area * area));
  };
  const std::pair<ExtReal, ExtReal> regions[] = {
      {3.0L, 59.4L}, {0.0L, 70.0L}, {10.37L, 41.5L}, {3.94L, 40.6L}, {20.0L, 20.0L}, {30.0L, 10.0L},
  };
  for (const auto& [inner, outer] : regions) {
    SCOPED_TRACE(testing::Message() << double(inner) << " to " << double(outer));
    const ErrorFigures planned = ErrorFiguresOver(PlanErrorSamples(grid, inner, outer), e);
    const ErrorFigures expected = formed(inner, outer);
    EXPECT_TRUE(SameBits(planned.pvNm, expected.pvNm));
    EXPECT_TRUE(SameBits(planned.rmsNm, expected.rmsNm));
    EXPECT_TRUE(SameBits(planned.strehl, expected.strehl));
  }
}

TEST(QuotedFigureRegion, FromTheMaskEdgesOrTheZonesAndTheUnmeasuredCentre) {
  Measurement m;
  m.outerRadius = 203.2L;
  m.zoneCount = 3;
  m.zoneRadius = RealArray1(3, 0.0L);
  m.zoneRadius[1] = 70.0L;
  m.zoneRadius[2] = 120.0L;
  m.zoneRadius[3] = 180.0L;
  const MeasuredRegion zones = RegionOf(m, {});
  EXPECT_EQ(zones.inner, 70.0L);
  EXPECT_EQ(zones.outer, 180.0L);
  EXPECT_FALSE(zones.fromMaskEdges);
  EXPECT_FALSE(zones.centreUnmeasured);
  const MeasuredRegion mask = RegionOf(m, {50.8L, 100.0L, 150.0L, 203.2L});
  EXPECT_EQ(mask.inner, 50.8L);
  EXPECT_EQ(mask.outer, 203.2L);
  EXPECT_TRUE(mask.centreUnmeasured);
  m.innerRadius = 50.8L;  // a hole: nothing there to measure
  EXPECT_FALSE(RegionOf(m, {50.8L, 100.0L, 150.0L, 203.2L}).centreUnmeasured);
  EXPECT_TRUE(RegionOf(m, {0.0L, 100.0L, 203.2L}).fromMaskEdges);
  m.zoneCount = 1;  // one zone: no width between the first and the last
  const MeasuredRegion one = RegionOf(m, {});
  EXPECT_EQ(one.inner, m.innerRadius);
  EXPECT_EQ(one.outer, m.outerRadius);
}

}  // namespace

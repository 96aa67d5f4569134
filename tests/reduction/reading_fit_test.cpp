// The reading fits: interpolation of every zone, linear extrapolation in
// s = r^p beyond the first and the last zone, and the fits each test makes.
#include "reduction/reading_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reduction_fixture.h"
#include "runtime/fatal_message.h"
#include "runtime/fp_traps.h"
#include "support/reduction_figures.h"

namespace {

ExtReal Power(ExtReal v, int p) {
  ExtReal result = 1.0L;
  for (int i = 0; i < p; ++i) result *= v;
  return result;
}

// The example Foucault readings of an 8 inch mirror with a 50 mm hole.
MirrorSetup EightInchFoucault() {
  MirrorSetup setup;
  setup.outerRadius = 101.6L;
  setup.innerRadius = 25.0L;
  setup.zoneRadius = {20.0L, 45.0L, 70.0L, 95.0L};
  setup.capX = {2438.482L, 2438.815L, 2439.405L, 2440.251L};
  return setup;
}

// Forming and solving the tridiagonal normal equations costs a few roundings
// of numbers the size of the readings per coefficient.
constexpr ExtReal kReadingTolerance = 32.0L * kEps * 2500.0L;
// The stated extrapolated values carry four decimals.
constexpr ExtReal kFourDecimals = 0.00005L;

// The straight line in s through two zones, evaluated at s = r^p.
ExtReal LineInS(int p, ExtReal r1, ExtReal y1, ExtReal r2, ExtReal y2, ExtReal r) {
  const ExtReal s1 = Power(r1, p);
  const ExtReal s2 = Power(r2, p);
  return y1 + (y2 - y1) * (Power(r, p) - s1) / (s2 - s1);
}

class ReadingFit : public FloatingPointFaultFree {};

TEST_F(ReadingFit, PassesThroughEveryZoneForEveryPower) {
  for (std::int16_t p = 1; p <= 3; ++p) {
    SCOPED_TRACE(testing::Message() << "p = " << p);
    ReductionState state = MakeState(EightInchFoucault());
    RealArray1 t, c;
    FitReadings(state, p, state.capX, t, c);
    for (int j = 1; j <= state.zoneCount; ++j) {
      SCOPED_TRACE(testing::Message() << "zone " << j);
      EXPECT_EXT_NEAR(SplineValue(state, state.zoneRadius[j], p, t, c), state.capX[j],
                      kReadingTolerance);
    }
  }
}

TEST_F(ReadingFit, ExtrapolatesLinearlyInSToTheAxisAndTheEdge) {
  struct Row {
    std::int16_t p;
    ExtReal atAxis;  // stated, four decimals
    ExtReal atEdge;  // stated, four decimals; 0 where none is stated
  };
  const Row rows[] = {{1, 2438.2156L, 2440.4743L}, {2, 2438.4000L, 0.0L}, {3, 2438.4500L, 0.0L}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "p = " << row.p);
    ReductionState state = MakeState(EightInchFoucault());
    RealArray1 t, c;
    FitReadings(state, row.p, state.capX, t, c);
    const ExtReal a = state.outerRadius;
    const ExtReal axis = SplineValue(state, 0.0L, row.p, t, c);
    const ExtReal edge = SplineValue(state, a, row.p, t, c);
    EXPECT_EXT_NEAR(axis, LineInS(row.p, 20.0L, 2438.482L, 45.0L, 2438.815L, 0.0L),
                    kReadingTolerance);
    EXPECT_EXT_NEAR(edge, LineInS(row.p, 70.0L, 2439.405L, 95.0L, 2440.251L, a), kReadingTolerance);
    EXPECT_EXT_NEAR(axis, row.atAxis, kFourDecimals);
    if (row.atEdge != 0.0L) {
      EXPECT_EXT_NEAR(edge, row.atEdge, kFourDecimals);
    }
  }
}

TEST_F(ReadingFit, InterpolatesLinearlyInSBetweenZones) {
  for (std::int16_t p = 1; p <= 3; ++p) {
    SCOPED_TRACE(testing::Message() << "p = " << p);
    ReductionState state = MakeState(EightInchFoucault());
    RealArray1 t, c;
    FitReadings(state, p, state.capX, t, c);
    for (int j = 1; j < state.zoneCount; ++j) {
      const ExtReal r1 = state.zoneRadius[j];
      const ExtReal r2 = state.zoneRadius[j + 1];
      const ExtReal r = (r1 + r2) * 0.5L;
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      EXPECT_EXT_NEAR(SplineValue(state, r, p, t, c),
                      LineInS(p, r1, state.capX[j], r2, state.capX[j + 1], r), kReadingTolerance);
    }
  }
}

TEST_F(ReadingFit, ReproducesReadingsLinearInSAtEveryRadius) {
  for (std::int16_t p = 1; p <= 3; ++p) {
    SCOPED_TRACE(testing::Message() << "p = " << p);
    MirrorSetup setup = EightInchFoucault();
    const ExtReal a = setup.outerRadius;
    // A reading changing by 3 mm over the mirror, like a fast mirror's.
    const ExtReal slope = 3.0L / Power(a, p);
    const auto reading = [&](ExtReal r) { return 2000.0L + slope * Power(r, p); };
    setup.zoneRadius = {7.5L, 31.0L, 52.25L, 66.0L, 88.0L, 101.0L};
    setup.capX.clear();
    for (ExtReal r : setup.zoneRadius) setup.capX.push_back(reading(r));
    ReductionState state = MakeState(setup);
    RealArray1 t, c;
    FitReadings(state, p, state.capX, t, c);
    for (int i = 0; ExtReal(i) * 0.5L < a; ++i) {
      const ExtReal r = ExtReal(i) * 0.5L;
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      EXPECT_EXT_NEAR(SplineValue(state, r, p, t, c), reading(r), kReadingTolerance);
    }
    EXPECT_EXT_NEAR(SplineValue(state, a, p, t, c), reading(a), kReadingTolerance);
  }
}

TEST_F(ReadingFit, TwoZonesGiveTheLineInSThroughBoth) {
  for (std::int16_t p = 1; p <= 3; ++p) {
    SCOPED_TRACE(testing::Message() << "p = " << p);
    MirrorSetup setup = EightInchFoucault();
    setup.zoneRadius = {30.0L, 80.0L};
    setup.capX = {2438.6L, 2439.9L};
    ReductionState state = MakeState(setup);
    RealArray1 t, c;
    FitReadings(state, p, state.capX, t, c);
    ASSERT_EQ(t.size(), 4);
    ASSERT_EQ(c.size(), 2);
    for (ExtReal r : {0.0L, 12.5L, 30.0L, 55.0L, 80.0L, 101.6L}) {
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      EXPECT_EXT_NEAR(SplineValue(state, r, p, t, c), LineInS(p, 30.0L, 2438.6L, 80.0L, 2439.9L, r),
                      kReadingTolerance);
    }
  }
}

TEST_F(ReadingFit, KnotsSitAtTheInnerZonesAndAMillimetreBeyondTheEdge) {
  ReductionState state = MakeState(EightInchFoucault());
  RealArray1 t, c;
  FitReadings(state, 2, state.capX, t, c);
  ASSERT_EQ(t.size(), 6);
  ASSERT_EQ(c.size(), 4);
  EXPECT_EQ(t[1], -1.0L);
  EXPECT_EQ(t[2], -1.0L);
  EXPECT_EQ(t[3], 45.0L * 45.0L);
  EXPECT_EQ(t[4], 70.0L * 70.0L);
  EXPECT_EQ(t[5], 102.6L * 102.6L);
  EXPECT_EQ(t[6], 102.6L * 102.6L);
}

TEST_F(ReadingFit, ARefitClearsTheMatrixAndCoefficientsOfTheFitBefore) {
  ReductionState state = MakeState(EightInchFoucault());
  RealArray1 t1, c1, t2, c2;
  FitReadings(state, 3, state.capX, t1, c1);
  FitReadings(state, 1, state.capX, t2, c2);
  RealArray1 t3, c3;
  ReductionState fresh = MakeState(EightInchFoucault());
  FitReadings(fresh, 1, fresh.capX, t3, c3);
  for (int i = 1; i <= c2.size(); ++i) EXPECT_EQ(c2[i], c3[i]) << "coefficient " << i;
}

// Each test fits its readings in the power of r in which they vary nearly
// linearly; readings exactly linear in that power are reproduced between the
// zones only if the fit used it.
TEST_F(ReadingFit, EachTestFitsItsReadingsInItsOwnPowerOfR) {
  struct Row {
    TestKind testKind;
    int pX;
    int pY;  // 0: no lateral fit
  };
  const Row rows[] = {
      {TestKind::foucault, 1, 0}, {TestKind::caustic, 2, 3}, {TestKind::poorMan, 2, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "test kind " << int(row.testKind));
    MirrorSetup setup = EightInchFoucault();
    setup.testKind = row.testKind;
    const auto capX = [&](ExtReal r) { return 2400.0L + 0.001L * Power(r, row.pX); };
    const auto capY = [&](ExtReal r) { return -1.0e-6L * Power(r, 3); };
    setup.capX.clear();
    for (ExtReal r : setup.zoneRadius) {
      setup.capX.push_back(capX(r));
      setup.capY.push_back(row.pY != 0 ? capY(r) : 0.0L);
    }
    ReductionState state = MakeState(setup);
    FitTestReadings(state);
    for (ExtReal r : {0.0L, 33.0L, 60.0L, 101.6L}) {
      SCOPED_TRACE(testing::Message() << "r = " << double(r));
      EXPECT_EXT_NEAR(SplineValue(state, r, std::int16_t(row.pX), state.knotsX, state.coefX),
                      capX(r), kReadingTolerance);
      if (row.pY != 0) {
        EXPECT_EXT_NEAR(SplineValue(state, r, 3, state.knotsY, state.coefY), capY(r),
                        kReadingTolerance);
      }
    }
  }
}

// A zone at or beyond a millimetre past the edge lies outside the knots, so
// its coefficient has no data; the fit must not reach past its arrays and
// ends the run with the internal-error line.
TEST_F(ReadingFit, AZoneBeyondTheLastKnotEndsTheRunWithTheInternalErrorLine) {
  for (ExtReal lastRadius : {102.6L, 150.0L}) {
    SCOPED_TRACE(testing::Message() << "last zone at " << double(lastRadius));
    MirrorSetup setup = EightInchFoucault();
    setup.zoneRadius.back() = lastRadius;
    ReductionState state = MakeState(setup);
    RealArray1 t, c;
    try {
      FitReadings(state, 1, state.capX, t, c);
      ADD_FAILURE() << "no FatalMessage";
    } catch (const FatalMessage& message) {
      const std::string prefix = " This shouldn't happen, please e-mail ";
      EXPECT_EQ(message.line().substr(0, prefix.size()), prefix);
      EXPECT_GT(message.line().size(), prefix.size()) << "no contact follows";
      EXPECT_EQ(message.line().find_first_of("\r\n"), std::string::npos);
    }
  }
}

// With the traps masked (a trial) a fit takes the knots and the factorised
// normal matrix of its zones from the thread's last fit on the same zones;
// with them enabled it forms both. Both give the same bits, for readings of
// their own on the same zones, for every power, from a fresh design and from
// the one kept, and the design of a zone that is not on the last one's.
TEST(ReadingFitDesign, GivesTheBitsOfTheFitThatFormsItsMatrix) {
  struct Case {
    const char* name;
    std::vector<ExtReal> zoneRadius;
    ExtReal shift;  // added to every reading
  };
  const Case cases[] = {
      {"zones", {20.0L, 45.0L, 70.0L, 95.0L}, 0.0L},
      {"the same zones, other readings", {20.0L, 45.0L, 70.0L, 95.0L}, 0.0173L},
      {"a zone moved", {20.0L, 45.0L, 70.5L, 95.0L}, -0.021L},
      {"a zone on the axis", {0.0L, 45.0L, 70.0L, 95.0L}, 0.003L},
  };
  for (const Case& test : cases) {
    for (std::int16_t p = 1; p <= 3; ++p) {
      SCOPED_TRACE(testing::Message() << test.name << ", p = " << p);
      MirrorSetup setup = EightInchFoucault();
      setup.zoneRadius = test.zoneRadius;
      for (ExtReal& x : setup.capX) x += test.shift;
      ReductionState formed = MakeState(setup);
      RealArray1 tFormed, cFormed;
      EnableFloatingPointTraps();
      FitReadings(formed, p, formed.capX, tFormed, cFormed);
      fedisableexcept(kFloatingPointFaults);
      for (int round = 1; round <= 2; ++round) {
        ReductionState kept = MakeState(setup);
        RealArray1 t, c;
        FitReadings(kept, p, kept.capX, t, c);
        ASSERT_EQ(t.size(), tFormed.size());
        ASSERT_EQ(c.size(), cFormed.size());
        for (int i = 1; i <= t.size(); ++i) EXPECT_TRUE(SameBits(t[i], tFormed[i])) << "t " << i;
        for (int i = 1; i <= c.size(); ++i) EXPECT_TRUE(SameBits(c[i], cFormed[i])) << "c " << i;
        for (int i = 1; i <= c.size() * c.size(); ++i) {
          EXPECT_TRUE(SameBits(kept.fitMatrix[i], formed.fitMatrix[i])) << "matrix " << i;
        }
      }
    }
  }
}

// A fit whose zones overflow its knots raises the overflow every time, also
// when its design is the one kept; and a failed factorisation fails again.
TEST(ReadingFitDesign, KeptDesignsRaiseTheirFaultsAndFailAgain) {
  MirrorSetup setup = EightInchFoucault();
  setup.outerRadius = 1.0e1700L;
  setup.zoneRadius = {20.0L, 45.0L, 70.0L, 1.0e1699L};
  for (int round = 1; round <= 2; ++round) {
    ReductionState state = MakeState(setup);
    RealArray1 t, c;
    std::feclearexcept(FE_ALL_EXCEPT);
    try {
      FitReadings(state, 3, state.capX, t, c);
    } catch (const FatalMessage&) {
    }
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0) << "round " << round;
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  MirrorSetup beyond = EightInchFoucault();
  beyond.zoneRadius.back() = 150.0L;
  for (int round = 1; round <= 2; ++round) {
    ReductionState state = MakeState(beyond);
    RealArray1 t, c;
    EXPECT_THROW(FitReadings(state, 1, state.capX, t, c), FatalMessage) << "round " << round;
  }
}

}  // namespace

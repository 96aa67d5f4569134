// The composite Simpson and trapezoid rule over the radial grid.
#include "optics/pupil_quadrature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "optics_test_states.h"

namespace {

using optics_test::MakeGridState;

constexpr ExtReal kEps = std::numeric_limits<ExtReal>::epsilon();

RealArray0 SamplesOf(const ReductionState& state, ExtReal (*f)(ExtReal)) {
  RealArray0 samples(state.profileLast + 1);
  for (int i = 0; i <= state.profileLast; ++i) samples[i] = f(state.profileR[i]);
  return samples;
}

ExtReal Identity(ExtReal y) { return y; }
ExtReal Square(ExtReal y) { return y * y; }

TEST(PupilQuadrature, LinearSamplesOnAShortLastStepGiveTheWorkedExample) {
  // Grid 0, 1, 2, 3, 3.5: Simpson over 0..2 gives 2, the leftover step 2.5 and
  // the last half step 1.625; the total is a^2 / 2, every step exact in binary.
  const ReductionState state = MakeGridState(0.0L, 3.5L);
  ASSERT_EQ(state.profileLast, 4);
  EXPECT_EQ(PupilQuadrature(state, SamplesOf(state, Identity)), 6.125L);
}

TEST(PupilQuadrature, QuadraticSamplesSeparateSimpsonFromTrapezoidSteps) {
  // y^2 on 0, 1, 2, 3, 3.5: Simpson is exact on [0, 2] (8/3), the trapezoid
  // steps are not: (4 + 9)/2 on [2, 3] and 0.25 (9 + 12.25) on [3, 3.5].
  const ReductionState state = MakeGridState(0.0L, 3.5L);
  const ExtReal expected = 8.0L / 3.0L + 6.5L + 5.3125L;
  EXPECT_EXT_NEAR(PupilQuadrature(state, SamplesOf(state, Square)), expected, 4 * kEps * expected);
}

// The weight the rule gives each sample, found by feeding it one unit sample
// at a time, for grids of one to six steps whose last step is short or whole.
struct WeightCase {
  ExtReal a;
  std::vector<ExtReal> weights;
};

TEST(PupilQuadrature, EachSampleGetsItsSimpsonAndTrapezoidWeight) {
  const ExtReal third = 1.0L / 3.0L;
  const WeightCase cases[] = {
      // M = 1: only the last (short) step.
      {0.5L, {0.25L, 0.25L}},
      // M = 2: the leftover whole step and the last step, no Simpson part.
      {1.5L, {0.5L, 0.5L + 0.25L, 0.25L}},
      // M = 2 with a whole last step (h_L = 1).
      {2.0L, {0.5L, 0.5L + 0.5L, 0.5L}},
      // M = 3: Simpson over 0..2 and the last step.
      {2.5L, {third, 4 * third, third + 0.25L, 0.25L}},
      // M = 4, a - b whole: Simpson, leftover step, whole last step.
      {4.0L, {third, 4 * third, third + 0.5L, 0.5L + 0.5L, 0.5L}},
      // M = 5.
      {4.5L, {third, 4 * third, 2 * third, 4 * third, third + 0.25L, 0.25L}},
      // M = 6.
      {5.5L, {third, 4 * third, 2 * third, 4 * third, third + 0.5L, 0.5L + 0.25L, 0.25L}},
  };
  for (const WeightCase& c : cases) {
    const ReductionState state = MakeGridState(0.0L, c.a);
    SCOPED_TRACE(testing::Message() << "a = " << double(c.a) << ", M = " << state.profileLast);
    ASSERT_EQ(std::size_t(state.profileLast) + 1, c.weights.size());
    for (int j = 0; j <= state.profileLast; ++j) {
      RealArray0 unit(state.profileLast + 1, 0.0L);
      unit[j] = 1.0L;
      const ExtReal expected = c.weights[std::size_t(j)];
      EXPECT_EXT_NEAR(PupilQuadrature(state, unit), expected, 2 * kEps) << "sample " << j;
    }
  }
}

TEST(PupilQuadrature, AreaOfAnAnnulusIsExactForWholeAndShortLastSteps) {
  // f = y integrates to (a^2 - b^2)/2; every part of the rule is exact for it.
  const ExtReal annuli[][2] = {{0.0L, 100.0L},  {30.0L, 100.0L}, {0.0L, 101.6L},
                               {12.5L, 101.6L}, {99.5L, 100.0L}, {0.0L, 500.0L}};
  for (const auto& annulus : annuli) {
    const ExtReal b = annulus[0];
    const ExtReal a = annulus[1];
    SCOPED_TRACE(testing::Message() << "b = " << double(b) << ", a = " << double(a));
    const ReductionState state = MakeGridState(b, a);
    const ExtReal expected = (a * a - b * b) / 2.0L;
    EXPECT_EXT_NEAR(PupilQuadrature(state, SamplesOf(state, Identity)), expected,
                    16 * kEps * expected);
  }
}

TEST(PupilRule, AsksForEachSampleOnceInIncreasingOrder) {
  for (ExtReal a : {0.5L, 1.5L, 2.0L, 2.5L, 4.0L, 4.5L, 5.5L, 100.0L, 101.6L}) {
    const ReductionState state = MakeGridState(0.0L, a);
    SCOPED_TRACE(testing::Message() << "M = " << state.profileLast);
    std::vector<int> asked;
    PupilRule<1>(state, [&](int i) {
      asked.push_back(i);
      return std::array<ExtReal, 1>{1.0L};
    });
    std::vector<int> expected;
    for (int i = 0; i <= state.profileLast; ++i) expected.push_back(i);
    EXPECT_EQ(asked, expected);
  }
}

TEST(PupilRule, SeveralSeriesGetTheBitsOfSeparateQuadratures) {
  const ReductionState state = MakeGridState(12.5L, 101.6L);
  const RealArray0 first = SamplesOf(state, [](ExtReal y) { return std::cos(0.07L * y) * y; });
  const RealArray0 second = SamplesOf(state, [](ExtReal y) { return std::sin(0.07L * y) * y; });
  const std::array<ExtReal, 2> both = PupilRule<2>(state, [&](int i) {
    return std::array<ExtReal, 2>{first[i], second[i]};
  });
  EXPECT_EQ(both[0], PupilQuadrature(state, first));
  EXPECT_EQ(both[1], PupilQuadrature(state, second));
}

}  // namespace

// Knot interval search, B-spline basis values and spline evaluation, checked
// against a linear search, the textbook Cox-de Boor recursion and splines with
// known values.
#include "numerics/bspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "numerics_test_support.h"

namespace {

constexpr ExtReal kEps = std::numeric_limits<ExtReal>::epsilon();
// Basis values lie in [0, 1]; two ways of forming them agree to a few ulps
// per recursion level.
constexpr ExtReal kBasisTolerance = 64 * kEps;

// The first value lands at index 1, so Knots({0, 0, 1}) has t[1] = 0 and t[3] = 1. Several tests
// also use it to write down coefficient lists, which are counted the same way.
RealArray1 Knots(std::initializer_list<ExtReal> values) {
  RealArray1 t;
  for (ExtReal v : values) t.push_back(v);
  return t;
}

// The knots of the Bessel tables: 0 seven times, 1..19, 20 seven times.
RealArray1 BesselKnots() {
  // The runs give 7 + 19 + 7 = 33 entries: t[7] is the last zero, t[i] = i - 7 for i from 7 to 27,
  // and 20 fills t[27] to t[33].
  RealArray1 t;
  for (int i = 0; i < 7; ++i) t.push_back(0.0L);
  for (int i = 1; i <= 19; ++i) t.push_back(static_cast<ExtReal>(i));
  for (int i = 0; i < 7; ++i) t.push_back(20.0L);
  return t;
}

// The two outputs of a knot search. A flag of 0 means t[left] <= x < t[left + 1]; -1 goes with
// left = 1 for x below the first knot, and +1 with left = n for x at or beyond the last.
struct Interval {
  int left;
  int flag;
};

// The workspace carries the hint lastInterval from one search to the next, so callers decide by
// the ws they pass, and by setting that field, where the search starts.
Interval Search(NumericsWorkspace& ws, const RealArray1& t, ExtReal x) {
  // -99 is neither an index nor a flag that a case expects, so an output left unwritten shows up
  // as a mismatch.
  std::int16_t left = -99;
  std::int16_t flag = -99;
  FindKnotInterval(ws, t, static_cast<std::int16_t>(t.size()), x, left, flag);
  return {left, flag};
}

// The definition itself: the largest index with t[left] <= x, by a linear scan.
Interval LinearSearch(const RealArray1& t, ExtReal x) {
  const int n = t.size();
  if (x < t[1]) return {1, -1};
  // Comes after the test against t[1], so a single knot gives flag -1 below it and +1 at it. For
  // {5}, x = 5 yields {1, +1}.
  if (!(x < t[n])) return {n, +1};
  // The loop needs no bound of its own: x < t[n] holds here, so it stops at left = n - 1 at the
  // latest. Equal knots are stepped over: on {0, 1, 1, 1, 2, 3} with x = 1 it passes 2 and 3 and
  // stops at 4, because t[5] = 2 is the first knot above x.
  int left = 1;
  while (!(x < t[left + 1])) ++left;
  return {left, 0};
}

// B_i of order k at x by the textbook recursion, with the half-open
// indicator for order 1 and 0/0 = 0; t[i..i+k] must exist.
ExtReal ReferenceBSpline(const RealArray1& t, int i, int k, ExtReal x) {
  // Closed on the left and open on the right, so at a knot just one interval of positive length
  // counts, the one to its right, as in the search.
  if (k == 1) return (t[i] <= x && x < t[i + 1]) ? 1.0L : 0.0L;
  ExtReal value = 0.0L;
  // A zero span drops its term before the division. For knots {0, 0, 1, 2, 2}, i = 1, k = 2 and x
  // = 0.25, t[2] - t[1] = 0 skips the left term, and the right one gives (1 - 0.25) / 1 * 1 =
  // 0.75.
  const ExtReal spanLeft = t[i + k - 1] - t[i];
  if (spanLeft > 0.0L) value += (x - t[i]) / spanLeft * ReferenceBSpline(t, i, k - 1, x);
  const ExtReal spanRight = t[i + k] - t[i + 1];
  if (spanRight > 0.0L) value += (t[i + k] - x) / spanRight * ReferenceBSpline(t, i + 1, k - 1, x);
  return value;
}

// Text for failure messages only; the knots are narrowed to double, so the output may be rounded.
std::string Describe(const RealArray1& t) {
  std::ostringstream out;
  for (int i = 1; i <= t.last(); ++i) out << (i > 1 ? "," : "") << static_cast<double>(t[i]);
  return out.str();
}

// --- FindKnotInterval -------------------------------------------------------

struct SearchCase {
  ExtReal x;
  int left;
  int flag;
};

// Expected results on the knots of BesselKnots(). For x in [j, j + 1) with j from 0 to 19 the
// index is j + 7, so 5.5 gives 12. From 20 on it jumps from 26 to 33, the last of the seven equal
// knots.
const SearchCase kBesselKnotSearches[] = {
    {-0.5L, 1, -1},  // below the sequence
    {0.0L, 7, 0},    // on the seven-fold first knot: last index of the run
    {0.1L, 7, 0},
    {0.999L, 7, 0},
    {1.0L, 8, 0},  // on a simple interior knot: the interval to
                   // its right
    {5.0L, 12, 0},
    {5.5L, 12, 0},
    {19.0L, 26, 0},
    {19.8L, 26, 0},
    {19.999L, 26, 0},
    {20.0L, 33, 1},  // the right end point itself is not in the last interval
    {25.0L, 33, 1},
};

// Runs each ordered pair of the twelve table rows, a row paired with itself included, on one
// shared workspace, so the hint is tried from below, inside and beyond the sequence.
TEST(FindKnotInterval, GivesTheSameIntervalWhateverSearchCameBefore) {
  NumericsWorkspace ws;
  const RealArray1 t = BesselKnots();
  for (const SearchCase& hint : kBesselKnotSearches) {
    for (const SearchCase& c : kBesselKnotSearches) {
      SCOPED_TRACE(testing::Message() << "after x = " << static_cast<double>(hint.x)
                                      << ", x = " << static_cast<double>(c.x));
      // The result is dropped on purpose; the call is made for the hint it leaves in ws.
      Search(ws, t, hint.x);
      const Interval found = Search(ws, t, c.x);
      EXPECT_EQ(found.left, c.left);
      EXPECT_EQ(found.flag, c.flag);
    }
  }
}

struct ShortSequenceCase {
  std::vector<ExtReal> knots;
  ExtReal x;
  int left;
  int flag;
};

// The sequences {1, 1} and {5} have no interval of positive length, so their rows have only the
// flags -1 and 1. On {1, 1}, x = 1 is already at the last knot and gives its index, 2.
const ShortSequenceCase kShortSequenceSearches[] = {
    {{0, 1, 1, 1, 2, 3}, -1.0L, 1, -1},
    {{0, 1, 1, 1, 2, 3}, 0.5L, 1, 0},
    {{0, 1, 1, 1, 2, 3}, 1.0L, 4, 0},  // last index of the three-fold knot
    {{0, 1, 1, 1, 2, 3}, 1.5L, 4, 0},
    {{0, 1, 1, 1, 2, 3}, 2.0L, 5, 0},
    {{0, 1, 1, 1, 2, 3}, 3.0L, 6, 1},
    {{0, 0, 1, 2, 2}, 0.0L, 2, 0},
    {{0, 0, 1, 2, 2}, 0.25L, 2, 0},
    {{0, 0, 1, 2, 2}, 1.999L, 3, 0},
    {{0, 0, 1, 2, 2}, 2.0L, 5, 1},
    {{1, 1}, 0.5L, 1, -1},
    {{1, 1}, 1.0L, 2, 1},
    {{5}, 4.0L, 1, -1},  // a single knot: below it, or at or beyond it
    {{5}, 5.0L, 1, 1},
    {{5}, 6.0L, 1, 1},
};

TEST(FindKnotInterval, HandlesRepeatedAndSingleKnotsAfterAFreshOrALongSequenceHint) {
  NumericsWorkspace ws;
  const RealArray1 longKnots = BesselKnots();
  for (const ShortSequenceCase& c : kShortSequenceSearches) {
    RealArray1 t;
    for (ExtReal v : c.knots) t.push_back(v);
    for (bool afterLong : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "knots " << Describe(t) << ", x = " << static_cast<double>(c.x)
                   << (afterLong ? ", after a search on 33 knots" : ""));
      if (afterLong) {
        // Interval 26 lies far beyond these sequences, which have at most six knots, so the next
        // search must bring the hint back into range before it reads a knot through it.
        Search(ws, longKnots, 19.5L);  // leaves the hint at interval 26
      } else {
        ws.lastInterval = 1;
      }
      const Interval found = Search(ws, t, c.x);
      EXPECT_EQ(found.left, c.left);
      EXPECT_EQ(found.flag, c.flag);
    }
  }
}

TEST(FindKnotInterval, ConsecutiveSearchesAgreeWithFreshSearchesAndALinearScan) {
  NumericsWorkspace ws;
  // Simple, repeated and unevenly spaced knots. The third sequence reaches 102.6, so the upward
  // sweep stays in its first two intervals and the downward one visits the others.
  const RealArray1 sequences[] = {BesselKnots(), Knots({0, 1, 1, 1, 2, 3}),
                                  Knots({-1, -1, 20, 45, 70, 102.6L, 102.6L})};
  for (const RealArray1& t : sequences) {
    // Upwards in small steps (the usual use), then downwards in large ones.
    std::vector<ExtReal> xs;
    for (int i = -200; i <= 2200; ++i) xs.push_back(static_cast<ExtReal>(i) * 0.01L);
    // Runs from 110 down to -9 in steps of 3.5, which starts beyond the last knot of all three
    // sequences and jumps over several Bessel knots at a time.
    for (int i = 220; i >= -20; i -= 7) xs.push_back(static_cast<ExtReal>(i) * 0.5L);
    for (ExtReal x : xs) {
      SCOPED_TRACE(testing::Message()
                   << "knots " << Describe(t) << ", x = " << static_cast<double>(x));
      const Interval consecutive = Search(ws, t, x);
      // The fresh search below overwrites lastInterval. Saving it here and restoring it afterwards
      // keeps the chain of consecutive searches unbroken; without that, each one would start from
      // the fresh search's result.
      const std::int16_t hint = ws.lastInterval;
      ws.lastInterval = 1;
      const Interval fresh = Search(ws, t, x);
      ws.lastInterval = hint;
      const Interval expected = LinearSearch(t, x);
      EXPECT_EQ(consecutive.left, expected.left);
      EXPECT_EQ(consecutive.flag, expected.flag);
      EXPECT_EQ(fresh.left, expected.left);
      EXPECT_EQ(fresh.flag, expected.flag);
    }
  }
}

// For five knots the usable interval starts are 1 to 4. The hints lie before them, on the last
// one, on the last knot and far beyond, while 2.5 belongs to [t[3], t[4]) = [2, 3).
TEST(FindKnotInterval, TreatsAHintOutsideTheSequenceAsAStartingPointOnly) {
  NumericsWorkspace ws;
  const RealArray1 t = Knots({0, 1, 2, 3, 4});
  for (std::int16_t hint :
       {std::int16_t{-5}, std::int16_t{0}, std::int16_t{4}, std::int16_t{5}, std::int16_t{30000}}) {
    SCOPED_TRACE(testing::Message() << "hint " << hint);
    // Set again for each case, because the previous search has moved it.
    ws.lastInterval = hint;
    const Interval found = Search(ws, t, 2.5L);
    EXPECT_EQ(found.left, 3);
    EXPECT_EQ(found.flag, 0);
  }
}

// --- BSplineValues ----------------------------------------------------------

TEST(BSplineValues, OrderOneIsOneWhateverX) {
  NumericsWorkspace ws;
  const RealArray1 t = Knots({0, 1, 2, 3});
  for (ExtReal x : {-1.0L, 0.0L, 0.5L, 2.0L, 3.0L, 7.0L}) {
    SCOPED_TRACE(testing::Message() << "x = " << static_cast<double>(x));
    const Interval interval = Search(ws, t, x);
    FixedArray<ExtReal, 1> values;
    BSplineValues(t, 1, x, static_cast<std::int16_t>(interval.left), values);
    EXPECT_EQ(values[1], 1.0L);
  }
}

TEST(BSplineValues, OrderTwoOnADoubleEndKnotSequenceIsTheHatFunctionPair) {
  NumericsWorkspace ws;
  const RealArray1 t = Knots({0, 0, 1, 2, 2});
  const Interval interval = Search(ws, t, 0.25L);
  ASSERT_EQ(interval.left, 2);
  FixedArray<ExtReal, 2> values;
  // Position m holds B-spline number left - k + m, here B_1 and B_2. On [0, 1) they are 1 - x and
  // x, and 0.75 and 0.25 are exact in binary, hence the comparison without tolerance.
  BSplineValues(t, 2, 0.25L, 2, values);
  EXPECT_EQ(values[1], 0.75L);
  EXPECT_EQ(values[2], 0.25L);
}

struct GuardedCase {
  int k;
  std::vector<ExtReal> expected;
};

TEST(BSplineValues, GivesZeroForBSplinesThatWouldBeginBeforeTheFirstKnot) {
  // Only two knots at the left end: for order 4 on interval 2 the first two
  // positions would need knots below index 1.
  const RealArray1 t = Knots({0, 0, 1, 2, 3, 4, 4});
  // At x = 0.5 order 2 gives 0.5 and 0.5. Order 3 then has 0.5/1 * 0.5 = 0.25, 0.5/1 * 0.5 + 1.5/2
  // * 0.5 = 0.625 and 0.5/2 * 0.5 = 0.125. Order 4 ends with 0.5/2 * 0.625 + 2.5/3 * 0.125 = 25/96
  // and 0.5/3 * 0.125 = 1/48.
  const GuardedCase cases[] = {
      {4, {0.0L, 0.0L, 25.0L / 96.0L, 1.0L / 48.0L}},
      {3, {0.25L, 0.625L, 0.125L}},
  };
  for (const GuardedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.k);
    FixedArray<ExtReal, 4> values;
    // A value no B-spline takes, so a position that is skipped instead of being set to zero is
    // noticed.
    values.fill(-7.0L);
    BSplineValues(t, static_cast<std::int16_t>(c.k), 0.5L, 2, values);
    for (int m = 1; m <= c.k; ++m) {
      SCOPED_TRACE(testing::Message() << "position " << m);
      // A missing B-spline must be exactly zero, not merely small, so only the nonzero values get
      // a tolerance.
      if (c.expected[std::size_t(m - 1)] == 0.0L) {
        EXPECT_EQ(values[m], 0.0L);
      } else {
        EXPECT_EXT_NEAR(values[m], c.expected[std::size_t(m - 1)], kBasisTolerance);
      }
    }
  }
}

TEST(BSplineValues, MatchTheTextbookRecursionWhereverTheirKnotsExist) {
  NumericsWorkspace ws;
  // A three-fold first knot, a double interior knot and single knots at the
  // right end, so that both ends of the sequence are short of knots.
  const RealArray1 t = Knots({0, 0, 0, 0.5L, 1, 1, 2, 3, 3.25L, 4, 5});
  const int nT = t.size();
  for (int k = 1; k <= 7; ++k) {
    // The last x is 79/16 = 4.9375, just below the last knot 5, so the flag is 0 at each step.
    for (int step = 0; step < 80; ++step) {
      const ExtReal x = static_cast<ExtReal>(step) / 16.0L;  // hits every knot exactly
      const Interval interval = Search(ws, t, x);
      ASSERT_EQ(interval.flag, 0);
      const int left = interval.left;
      FixedArray<ExtReal, 7> values;
      BSplineValues(t, static_cast<std::int16_t>(k), x, static_cast<std::int16_t>(left), values);
      for (int m = 1; m <= k; ++m) {
        // Number of the B-spline at position m. For order 3 at x = 0.5 the interval is 4, and
        // positions 1 to 3 hold B_2, B_3 and B_4.
        const int index = left - k + m;
        SCOPED_TRACE(testing::Message() << "order " << k << ", x = " << static_cast<double>(x)
                                        << ", left " << left << ", position " << m);
        // B-spline number index ends at t[index + k] = t[left + m]. On the last interval, left =
        // 10 of 11 knots, order 3 has only position 1 within the sequence.
        if (left + m > nT && k > 1) {
          EXPECT_EQ(values[m], 0.0L);  // would end beyond the last knot
        } else if (index < 1 && left < k - 1) {
          EXPECT_EQ(values[m], 0.0L);  // would begin before the first knot
        } else if (index >= 1) {
          // Position 1 with left = k - 1 has index 0 and is not compared, since the reference
          // would need t[0]. The order-3 case of the previous test pins such a value, 0.25, by
          // hand.
          EXPECT_EXT_NEAR(values[m], ReferenceBSpline(t, index, k, x), kBasisTolerance);
        }
      }
    }
  }
}

TEST(BSplineValues, SumToOneInsideTheKnotRange) {
  NumericsWorkspace ws;
  const RealArray1 bessel = BesselKnots();
  const RealArray1 readings = Knots({-1, -1, 20, 45, 70, 102.6L, 102.6L});
  struct Range {
    const RealArray1* t;
    int k;
    ExtReal from, to;
  };
  // The sum is 1 over the whole range only because each end knot is repeated as often as the
  // order: seven-fold for order 7, two-fold for order 2.
  const Range ranges[] = {{&bessel, 7, 0.0L, 20.0L}, {&readings, 2, -1.0L, 102.6L}};
  for (const Range& range : ranges) {
    ExtReal worst = 0.0L;
    ExtReal worstX = 0.0L;
    // Stops one step short of the right end, where the search returns the last knot with flag 1
    // instead of an interval.
    for (int step = 0; step < 2000; ++step) {
      const ExtReal x = range.from + (range.to - range.from) * static_cast<ExtReal>(step) / 2000.0L;
      const Interval interval = Search(ws, *range.t, x);
      FixedArray<ExtReal, 7> values;
      BSplineValues(*range.t, static_cast<std::int16_t>(range.k), x,
                    static_cast<std::int16_t>(interval.left), values);
      ExtReal sum = 0.0L;
      for (int m = 1; m <= range.k; ++m) sum += values[m];
      if (std::fabs(sum - 1.0L) > worst) {
        worst = std::fabs(sum - 1.0L);
        worstX = x;
      }
    }
    EXPECT_LE(worst, kBasisTolerance)
        << "order " << range.k << ": largest deviation at x = " << static_cast<double>(worstX);
  }
}

TEST(BSplineValues, WriteZerosWhenTheOrderExceedsTheWorkStorage) {
  const RealArray1 t = BesselKnots();
  FixedArray<ExtReal, kMaxSplineOrder + 2> values;
  values.fill(-7.0L);
  BSplineValues(t, kMaxSplineOrder + 1, 5.5L, 12, values);
  for (int m = 1; m <= kMaxSplineOrder + 1; ++m) EXPECT_EQ(values[m], 0.0L) << "position " << m;
  // The entry after the k requested positions must keep its filler: zeros are written for the
  // order asked for and no further.
  EXPECT_EQ(values[kMaxSplineOrder + 2], -7.0L);

  // Order 0 asks for no position, so even the first entry stays untouched.
  values.fill(-7.0L);
  BSplineValues(t, 0, 5.5L, 12, values);
  EXPECT_EQ(values[1], -7.0L);
}

TEST(BSplineValues, StayInsideTheKnotsAndRaiseNoTrapOffTheSequence) {
  const RealArray1 t = BesselKnots();
  struct OffCase {
    const char* what;
    ExtReal x;
    int left;
  };
  // With left at 33 or 34 each B-spline would end at t[left + m], beyond the 33 knots. With left =
  // 1 the interval between t[1] and t[2] has no length, and 0 is not an index at all.
  const OffCase cases[] = {
      {"below the seven-fold first knot", -0.5L, 1}, {"at the last knot", 20.0L, 33},
      {"beyond the last knot", 25.0L, 33},           {"interval 0", 1.0L, 0},
      {"interval beyond the sequence", 1.0L, 34},
  };
  for (const OffCase& c : cases) {
    SCOPED_TRACE(c.what);
    FixedArray<ExtReal, 7> values;
    const int raised = RaisedTrappingExceptions(
        [&] { BSplineValues(t, 7, c.x, static_cast<std::int16_t>(c.left), values); });
    EXPECT_EQ(raised, 0);
    for (int m = 1; m <= 7; ++m) EXPECT_EQ(values[m], 0.0L) << "position " << m;
  }
}

// --- EvaluateSpline ---------------------------------------------------------

// Coefficients that make the spline equal to x: the knot averages
// (t[i+1] + ... + t[i+k-1]) / (k-1).
RealArray1 IdentityCoefficients(const RealArray1& t, int k) {
  RealArray1 c;
  // A sequence of n knots carries n - k B-splines of order k. For {0, 0, 1, 2, 2} and k = 2 the
  // coefficients are t[2], t[3], t[4] = 0, 1, 2, and at x = 0.25 the spline is 0.75 * 0 + 0.25 * 1
  // = 0.25. The order must be at least 2, because the sum is divided by k - 1.
  for (int i = 1; i <= t.size() - k; ++i) {
    ExtReal sum = 0.0L;
    for (int j = i + 1; j <= i + k - 1; ++j) sum += t[j];
    c.push_back(sum / static_cast<ExtReal>(k - 1));
  }
  return c;
}

// Takes the whole array as the knot sequence and starts with a new workspace, so no hint passes
// between calls. Tests that need a shorter sequence or a shared hint call EvaluateSpline directly.
ExtReal Evaluate(const RealArray1& t, int k, const RealArray1& c, ExtReal x) {
  NumericsWorkspace ws;
  return EvaluateSpline(ws, t, static_cast<std::int16_t>(t.size()), static_cast<std::int16_t>(k), c,
                        x);
}

TEST(EvaluateSpline, ReproducesAStraightLineFromItsKnotAverages) {
  struct LineCase {
    RealArray1 t;
    int k;
  };
  // The end knots are repeated k times in each case; with fewer, the B-splines would not add up to
  // 1 near the ends and the line would not be reproduced there.
  const LineCase cases[] = {
      {BesselKnots(), 7},
      {Knots({0, 0, 1, 2, 2}), 2},
      {Knots({0, 0, 0, 0, 1, 2.5L, 3, 3, 3, 3}), 4},
  };
  for (const LineCase& c : cases) {
    const RealArray1 coef = IdentityCoefficients(c.t, c.k);
    const ExtReal from = c.t[1];
    const ExtReal to = c.t[c.t.size()];
    ExtReal worst = 0.0L;
    ExtReal worstX = 0.0L;
    // Includes x = to, where the spline must hold its limit from the left, which for this line is
    // to itself.
    for (int step = 0; step <= 1000; ++step) {
      const ExtReal x = from + (to - from) * static_cast<ExtReal>(step) / 1000.0L;
      const ExtReal deviation = std::fabs(Evaluate(c.t, c.k, coef, x) - x);
      if (deviation > worst) {
        worst = deviation;
        worstX = x;
      }
    }
    // Rounding grows with the size of the coefficients, which reach the last knot, so the bound is
    // scaled by it.
    EXPECT_LE(worst, kBasisTolerance * to)
        << "knots " << Describe(c.t)
        << ": largest deviation at x = " << static_cast<double>(worstX);
  }
}

TEST(EvaluateSpline, CombinesTheOrderTwoExampleFromItsTwoCoefficients) {
  const RealArray1 t = Knots({0, 0, 1, 2, 2});
  const RealArray1 c = Knots({3, 5, 7});
  // On interval 2 only B_1 and B_2 are nonzero, so the third coefficient, 7, takes no part and the
  // result is 3.5.
  EXPECT_EQ(Evaluate(t, 2, c, 0.25L), 0.75L * 3.0L + 0.25L * 5.0L);
}

TEST(EvaluateSpline, IsPiecewiseConstantForOrderOne) {
  const RealArray1 t = Knots({0, 1, 2, 3});
  const RealArray1 c = Knots({5, 6, 7});
  struct StepCase {
    ExtReal x;
    ExtReal value;
  };
  // Four knots carry three coefficients. From x = 3 on the search returns index 4, which has no
  // coefficient, and the value stays at the third, 7; below 0 it stays at the first, 5.
  const StepCase cases[] = {{-1.0L, 5.0L}, {0.0L, 5.0L}, {0.5L, 5.0L}, {1.0L, 6.0L},
                            {2.5L, 7.0L},  {3.0L, 7.0L}, {9.0L, 7.0L}};
  for (const StepCase& row : cases) {
    EXPECT_EQ(Evaluate(t, 1, c, row.x), row.value) << "x = " << static_cast<double>(row.x);
  }
}

TEST(EvaluateSpline, AgreesWithTheTextbookSumUpToTheEndOfASequenceWithSingleEndKnots) {
  NumericsWorkspace ws;
  // Uniform knots 0..8: the last B-splines of order 3 run out of knots, and
  // the search of the last intervals gives left beyond nKnots - k.
  RealArray1 t;
  for (int i = 0; i <= 8; ++i) t.push_back(static_cast<ExtReal>(i));
  const int k = 3;
  // Six coefficients; the entries after them are NaN, which would raise the
  // invalid-operation flag if a coefficient beyond the sixth were used.
  const ExtReal used[] = {1, -2, 3, 5, -1, 4};
  RealArray1 c(10, std::numeric_limits<ExtReal>::quiet_NaN());
  for (int i = 1; i <= 6; ++i) c[i] = used[i - 1];
  for (int step = 0; step < 128; ++step) {
    // On the last interval, [7, 8), left is 8 and the positions stand for B_6, B_7 and B_8, of
    // which only B_6 has a coefficient.
    const ExtReal x = static_cast<ExtReal>(step) / 16.0L;
    ExtReal expected = 0.0L;
    for (int i = 1; i <= 6; ++i) expected += c[i] * ReferenceBSpline(t, i, k, x);
    ExtReal value = 0.0L;
    EXPECT_EQ(RaisedTrappingExceptions([&] { value = EvaluateSpline(ws, t, 9, 3, c, x); }), 0)
        << "x = " << static_cast<double>(x);
    EXPECT_EXT_NEAR(value, expected, 8 * kBasisTolerance) << "x = " << static_cast<double>(x);
  }
}

TEST(EvaluateSpline, HoldsTheLimitFromTheLeftAtAndBeyondTheLastKnot) {
  struct EndCase {
    const char* what;
    RealArray1 t;
    int k;
    RealArray1 c;
    ExtReal limit;  // the spline's value as x approaches the last knot
  };
  const RealArray1 bessel = BesselKnots();
  const EndCase cases[] = {
      {"seven-fold end knot", bessel, 7, IdentityCoefficients(bessel, 7), 20.0L},
      // Every B-spline of a sequence with a single last knot vanishes there.
      {"single end knot", Knots({0, 1, 2, 3, 4, 5, 6, 7, 8}), 3, Knots({1, -2, 3, 5, -1, 4}), 0.0L},
      {"order one", Knots({0, 1, 2, 3}), 1, Knots({5, 6, 7}), 7.0L},
  };
  for (const EndCase& c : cases) {
    const ExtReal last = c.t[c.t.size()];
    // The huge arguments check that the value is held and not extrapolated: a polynomial piece
    // continued that far would leave the limit or overflow.
    for (ExtReal x :
         {last, last + 0.5L, last * 1.0e300L + 1.0e300L, std::numeric_limits<ExtReal>::max()}) {
      SCOPED_TRACE(testing::Message() << c.what << ", x = " << static_cast<double>(x));
      ExtReal value = -1.0L;
      EXPECT_EQ(RaisedTrappingExceptions([&] { value = Evaluate(c.t, c.k, c.c, x); }), 0);
      EXPECT_EXT_NEAR(value, c.limit, kBasisTolerance * 32.0L);
    }
  }
}

TEST(EvaluateSpline, HoldsTheValueAtARepeatedFirstKnotBelowIt) {
  struct StartCase {
    const char* what;
    RealArray1 t;
    int k;
    RealArray1 c;
  };
  const StartCase cases[] = {
      {"seven-fold first knot", BesselKnots(), 7,
       Knots({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
              14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26})},
      {"two-fold first knot of an order-4 spline", Knots({0, 0, 1, 2, 3, 4, 4}), 4,
       Knots({1, 2, 3})},
  };
  for (const StartCase& c : cases) {
    // The reference comes from the same evaluator, so the test fixes that the value is constant
    // below the first knot, not what the value is. That allows the exact comparison below.
    const ExtReal atFirst = Evaluate(c.t, c.k, c.c, c.t[1]);
    for (ExtReal x : {-0.5L, -1.0e300L, -std::numeric_limits<ExtReal>::max()}) {
      SCOPED_TRACE(testing::Message() << c.what << ", x = " << static_cast<double>(x));
      ExtReal value = -1.0L;
      EXPECT_EQ(RaisedTrappingExceptions([&] { value = Evaluate(c.t, c.k, c.c, x); }), 0);
      EXPECT_EQ(value, atFirst);
    }
  }
}

TEST(EvaluateSpline, ContinuesTheFirstPieceBelowASimpleFirstKnot) {
  // Only B_1 has a coefficient below t[1]; for order 2 it is the line
  // (x - t[1]) / (t[2] - t[1]).
  const RealArray1 t = Knots({0, 1, 2, 3, 4});
  const RealArray1 c = Knots({6, 5, 4});
  // B_1(-0.5) = -0.5 / 1, so the result is -3. Here t[2] - t[1] is positive and the first piece
  // goes on below the knot, unlike with a repeated first knot, where the value is held.
  EXPECT_EQ(Evaluate(t, 2, c, -0.5L), -0.5L * 6.0L);
}

TEST(EvaluateSpline, IsZeroWithoutAUsableBasis) {
  struct NoSplineCase {
    const char* what;
    RealArray1 t;
    int k;
  };
  // The third case has 3 - 3 = 0 coefficients, and in the last one no x lies inside an interval.
  const NoSplineCase cases[] = {
      {"order above the work storage", BesselKnots(), kMaxSplineOrder + 1},
      {"order 0", BesselKnots(), 0},
      {"no coefficient", Knots({0, 0, 1}), 3},
      {"all knots equal", Knots({1, 1, 1, 1}), 2},
  };
  // Nonzero throughout, so a result of 0 cannot come from the coefficients, and 40 entries are
  // more than the longest sequence has knots.
  RealArray1 c(40, 3.0L);
  for (const NoSplineCase& row : cases) {
    for (ExtReal x : {0.0L, 0.5L, 1.0L, 2.0L}) {
      SCOPED_TRACE(testing::Message() << row.what << ", x = " << static_cast<double>(x));
      ExtReal value = -1.0L;
      EXPECT_EQ(RaisedTrappingExceptions([&] { value = Evaluate(row.t, row.k, c, x); }), 0);
      EXPECT_EQ(value, 0.0L);
    }
  }
}

TEST(EvaluateSpline, ReadsNoKnotOrCoefficientBeyondTheSequenceInALongerArray) {
  NumericsWorkspace ws;
  // The sequence fills five entries of a fifty-entry array; the rest is NaN,
  // which would raise the invalid-operation flag if it were ever used.
  const ExtReal nan = std::numeric_limits<ExtReal>::quiet_NaN();
  RealArray1 t(50, nan);
  const ExtReal knots[] = {-1, -1, 20, 102.6L, 102.6L};
  for (int i = 1; i <= 5; ++i) t[i] = knots[i - 1];
  RealArray1 c(50, nan);
  c[1] = 1.0L;
  c[2] = 2.0L;
  c[3] = 4.0L;
  for (ExtReal x : {0.0L, 20.0L, 60.0L, 102.6L, 200.0L}) {
    SCOPED_TRACE(testing::Message() << "x = " << static_cast<double>(x));
    ExtReal value = nan;
    // The count passed is 5, not the array's size of 50, which leaves 5 - 2 = 3 coefficients in
    // use.
    EXPECT_EQ(RaisedTrappingExceptions([&] { value = EvaluateSpline(ws, t, 5, 2, c, x); }), 0);
    // Covers a quiet NaN carried through plain additions and multiplications, which IEEE
    // arithmetic passes on without raising a flag.
    EXPECT_TRUE(std::isfinite(value));
  }
  // The last knot is two-fold and the order is 2, so beyond it the spline holds its last
  // coefficient, c[3] = 4.
  EXPECT_EXT_NEAR(EvaluateSpline(ws, t, 5, 2, c, 200.0L), 4.0L, kBasisTolerance);
}

}  // namespace

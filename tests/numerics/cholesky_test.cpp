// The in-place Cholesky factorisation and its substitutions, on systems whose
// factor and solution are known.
#include "numerics/cholesky.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numerics_test_support.h"

namespace {

// Runs the factorisation and the solve on matrices small enough to check by hand, on matrices that
// must be rejected, and on larger ones with a known result. Factor puts the order into the
// workspace and overwrites the upper triangle with U; CholeskySolve then turns the right-hand side
// into the solution in place. The solve takes no order argument, so it must follow Factor on the
// same workspace and array. Tests compare exactly where the arithmetic is free of rounding and use
// kSolveTolerance elsewhere.
constexpr ExtReal kEps = std::numeric_limits<ExtReal>::epsilon();
// Well-conditioned systems of modest order: a few ulps per elimination step.
constexpr ExtReal kSolveTolerance = 64 * kEps;

// RealArray1 counts from 1, so values[0] lands at a[1]; comparisons with a std::vector therefore
// subtract 1 from the position.
RealArray1 Flat(const std::vector<ExtReal>& values) {
  RealArray1 a;
  for (ExtReal v : values) a.push_back(v);
  return a;
}

// a(row, col) of an n x n row-major matrix, independent of ws.SolverOrder.
int At(int n, int row, int col) { return (row - 1) * n + col; }

// Leaves ws.SolverOrder set for the CholeskySolve that follows. failRow starts at -1, which is
// neither success (0) nor a row number, so a factorisation that never writes its result cannot
// pass for a successful one.
std::int16_t Factor(NumericsWorkspace& ws, int n, RealArray1& a) {
  ws.SolverOrder = static_cast<std::int16_t>(n);
  std::int16_t failRow = -1;
  CholeskyFactor(ws, a, failRow);
  return failRow;
}

struct SolveCase {
  const char* what;
  int n;
  std::vector<ExtReal> a;       // both triangles, as the caller stores them
  std::vector<ExtReal> factor;  // U in the upper triangle, the lower one as stored
  std::vector<ExtReal> b;
  std::vector<ExtReal> x;
};

// A = M'M with M = [[2, 1, 1], [0, 2, 1], [0, 0, 2]]: U = M exactly, and for
// x = (1, -1, 2) every step of the solve is exact as well.
const std::vector<ExtReal> kSmallA = {4, 2, 2, 2, 5, 3, 2, 3, 6};
// Positions 4, 7 and 8 hold 2, 2 and 3 straight from kSmallA, because the factorisation leaves the
// lower triangle alone. The pivots are 4, 5 - 1 = 4 and 6 - 1 - 1 = 4, all perfect squares, hence
// the exact factor.
const std::vector<ExtReal> kSmallU = {2, 1, 1, 2, 2, 1, 2, 3, 2};
// A x row by row: 4 - 2 + 4 = 6, 2 - 5 + 6 = 3, 2 - 3 + 12 = 11.
const std::vector<ExtReal> kSmallB = {6, 3, 11};
const std::vector<ExtReal> kSmallX = {1, -1, 2};

// In the 2 x 2 system U is 2, 1 and sqrt(3 - 1 * 1). The variants with another lower triangle keep
// the same upper one, so they must give the same factor and solution while the odd entries stay in
// place.
const SolveCase kSolveCases[] = {
    {"1 x 1", 1, {4}, {2}, {6}, {1.5L}},
    {"2 x 2", 2, {4, 2, 2, 3}, {2, 1, 2, std::sqrt(2.0L)}, {2, 5}, {-0.5L, 2}},
    {"2 x 2 with another lower triangle",
     2,
     {4, 2, -99, 3},
     {2, 1, -99, std::sqrt(2.0L)},
     {2, 5},
     {-0.5L, 2}},
    {"3 x 3 from a known factor", 3, kSmallA, kSmallU, kSmallB, kSmallX},
    {"3 x 3 with another lower triangle",
     3,
     {4, 2, 2, 1e30L, 5, 3, -7, 0, 6},
     {2, 1, 1, 1e30L, 2, 1, -7, 0, 2},
     kSmallB,
     kSmallX},
};

TEST(CholeskySolver, FactorsAndSolvesSmallSystemsFromTheUpperTriangleOnly) {
  NumericsWorkspace ws;
  for (const SolveCase& c : kSolveCases) {
    SCOPED_TRACE(c.what);
    RealArray1 a = Flat(c.a);
    // Stops the test on failure, since a partly factored matrix gives the solve nothing meaningful
    // to work with.
    ASSERT_EQ(Factor(ws, c.n, a), 0);
    for (int i = 1; i <= c.n * c.n; ++i) {
      // The tolerance is absolute, so the 1e30 entry has to come back unchanged: neighbouring
      // values at that size lie much further apart than the tolerance.
      EXPECT_EXT_NEAR(a[i], c.factor[std::size_t(i - 1)], kSolveTolerance) << "position " << i;
    }
    RealArray1 b = Flat(c.b);
    CholeskySolve(ws, a, b);
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_EXT_NEAR(b[i], c.x[std::size_t(i - 1)], kSolveTolerance) << "component " << i;
    }
  }
}

TEST(CholeskySolver, NeitherReadsNorWritesTheStrictLowerTriangle) {
  NumericsWorkspace ws;
  // NaN below the diagonal would raise the invalid-operation flag if read.
  const ExtReal nan = std::numeric_limits<ExtReal>::quiet_NaN();
  RealArray1 a = Flat(kSmallA);
  for (int row = 2; row <= 3; ++row) {
    // Visits (2, 1), (3, 1) and (3, 2), which are positions 4, 7 and 8.
    for (int col = 1; col < row; ++col) a[At(3, row, col)] = nan;
  }
  RealArray1 b = Flat(kSmallB);
  std::int16_t failRow = -1;
  // Both calls run inside one measured lambda, so a flag raised by either the factorisation or the
  // solve is counted.
  const int raised = RaisedTrappingExceptions([&] {
    failRow = Factor(ws, 3, a);
    CholeskySolve(ws, a, b);
  });
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(failRow, 0);
  for (int row = 1; row <= 3; ++row) {
    for (int col = 1; col <= 3; ++col) {
      SCOPED_TRACE(testing::Message() << "element (" << row << ", " << col << ")");
      if (col < row) {
        // A NaN is unequal even to itself, so isnan is the way to see that the entry is still
        // there.
        EXPECT_TRUE(std::isnan(a[At(3, row, col)]));
      } else {
        // This also catches a NaN that leaked into the arithmetic without a flag: it would spread
        // into U or the solution, and no comparison with a number would then hold.
        EXPECT_EQ(a[At(3, row, col)], kSmallU[std::size_t(At(3, row, col) - 1)]);
      }
    }
  }
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(b[i], kSmallX[std::size_t(i - 1)]) << "component " << i;
}

struct FailCase {
  const char* what;
  int n;
  std::vector<ExtReal> a;
  int failRow;
  std::vector<ExtReal> after;  // the matrix when the factorisation stopped
};

const ExtReal kNan = std::numeric_limits<ExtReal>::quiet_NaN();

// The rejected pivot is stored already reduced but without its square root: the singular case
// leaves 1 - 1 * 1 / 1 = 0. A zero first pivot stops before its row is divided, so that matrix
// stays as given.
const FailCase kFailCases[] = {
    // The updated second pivot is 1 - 2 * 2 / 1 = -3.
    {"indefinite 2 x 2", 2, {1, 2, 2, 1}, 2, {1, 2, 2, -3}},
    {"singular 2 x 2", 2, {1, 1, 1, 1}, 2, {1, 1, 1, 0}},
    {"zero first pivot", 2, {0, 1, 1, 1}, 1, {0, 1, 1, 1}},
    {"negative third pivot", 3, {1, 0, 0, 0, 1, 0, 0, 0, -1}, 3, {1, 0, 0, 0, 1, 0, 0, 0, -1}},
};

TEST(CholeskySolver, ReportsTheFirstRowWhosePivotIsNotPositive) {
  NumericsWorkspace ws;
  for (const FailCase& c : kFailCases) {
    SCOPED_TRACE(c.what);
    RealArray1 a = Flat(c.a);
    EXPECT_EQ(Factor(ws, c.n, a), c.failRow);
    for (int i = 1; i <= c.n * c.n; ++i) {
      EXPECT_EQ(a[i], c.after[std::size_t(i - 1)]) << "position " << i;
    }
  }
}

// NaN is neither positive nor covered by pivot <= 0, and an ordered comparison with it raises the
// invalid-operation flag. The factorisation has to report such a pivot as failed in row 1 without
// raising that flag.
TEST(CholeskySolver, ReportsANotANumberPivotWithoutRaisingATrap) {
  NumericsWorkspace ws;
  RealArray1 a = Flat({kNan, 1, 1, 1});
  std::int16_t failRow = -1;
  EXPECT_EQ(RaisedTrappingExceptions([&] { failRow = Factor(ws, 2, a); }), 0);
  EXPECT_EQ(failRow, 1);
  EXPECT_TRUE(std::isnan(a[1]));
  // The rest of the row must not have been divided by the NaN pivot.
  EXPECT_EQ(a[2], 1.0L);
}

TEST(CholeskySolver, OrderZeroSucceedsAndChangesNothing) {
  NumericsWorkspace ws;
  RealArray1 a = Flat({5, 6});
  RealArray1 b = Flat({7});
  // Factor starts from -1, so a result of 0 shows that success is written even when there is no
  // row to process.
  EXPECT_EQ(Factor(ws, 0, a), 0);
  CholeskySolve(ws, a, b);
  EXPECT_EQ(a[1], 5.0L);
  EXPECT_EQ(a[2], 6.0L);
  EXPECT_EQ(b[1], 7.0L);
}

TEST(CholeskySolver, ASmallSystemAfterAnOrder26OneUsesOnlyItsOwnNinePositions) {
  NumericsWorkspace ws;
  // min(i, j) is U'U with U the all-ones upper triangle.
  constexpr int kBig = 26;
  RealArray1 big(kBig * kBig);
  for (int row = 1; row <= kBig; ++row) {
    for (int col = 1; col <= kBig; ++col)
      big[At(kBig, row, col)] = static_cast<ExtReal>(std::min(row, col));
  }
  // Every pivot comes to row - (row - 1) * 1 = 1, so no rounding occurs and the factor can be
  // compared exactly.
  ASSERT_EQ(Factor(ws, kBig, big), 0);
  for (int row = 1; row <= kBig; ++row) {
    for (int col = row; col <= kBig; ++col) ASSERT_EQ(big[At(kBig, row, col)], 1.0L);
  }

  // Storage of exactly nine values: checked builds stop at any index beyond.
  RealArray1 small = Flat(kSmallA);
  RealArray1 b = Flat(kSmallB);
  // The stride must follow the new order: with 26 still in force, element (2, 1) would be position
  // 27 instead of 4.
  ASSERT_EQ(Factor(ws, 3, small), 0);
  CholeskySolve(ws, small, b);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(small[i], kSmallU[std::size_t(i - 1)]) << i;
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(b[i], kSmallX[std::size_t(i - 1)]) << "component " << i;
}

TEST(CholeskySolver, RecoversAChosenSolutionWithTwoRightHandSidesOnOneFactor) {
  NumericsWorkspace ws;
  // A = I + Hilbert matrix: symmetric, positive definite, condition below 3.
  constexpr int kN = 12;
  RealArray1 a(kN * kN);
  for (int row = 1; row <= kN; ++row) {
    for (int col = 1; col <= kN; ++col) {
      a[At(kN, row, col)] = 1.0L / static_cast<ExtReal>(row + col - 1) + (row == col ? 1.0L : 0.0L);
    }
  }
  // Taken before Factor overwrites the upper triangle, because multiply needs the whole of A.
  const RealArray1 original = a;
  RealArray1 x1(kN);
  RealArray1 x2(kN);
  for (int i = 1; i <= kN; ++i) {
    x1[i] = static_cast<ExtReal>(i) - 6.5L;
    x2[i] = 1.0L / static_cast<ExtReal>(i);
  }
  auto multiply = [&](const RealArray1& x) {
    RealArray1 b(kN);
    for (int row = 1; row <= kN; ++row) {
      // Accumulates into b, so it depends on a sized RealArray1 starting at zero.
      for (int col = 1; col <= kN; ++col) b[row] += original[At(kN, row, col)] * x[col];
    }
    return b;
  };
  RealArray1 b1 = multiply(x1);
  RealArray1 b2 = multiply(x2);

  ASSERT_EQ(Factor(ws, kN, a), 0);
  CholeskySolve(ws, a, b1);
  // Reuses the factor of the first solve, so this result is right only if CholeskySolve leaves the
  // matrix unchanged.
  CholeskySolve(ws, a, b2);
  for (int i = 1; i <= kN; ++i) {
    // x1 runs from -5.5 to 5.5 while x2 stays within 1, so the first solution gets the wider
    // absolute tolerance.
    EXPECT_EXT_NEAR(b1[i], x1[i], kSolveTolerance * 8.0L) << "first solution, component " << i;
    EXPECT_EXT_NEAR(b2[i], x2[i], kSolveTolerance) << "second solution, component " << i;
  }
}

// The index is (row - 1) * order + col, read from the workspace at each call: 25 * 26 + 26 = 676
// for order 26 and 1 * 3 + 3 = 6 for order 3. Assigning SolverOrder is enough to change it.
TEST(CholeskySolver, MatrixIndexFollowsTheAssignedOrder) {
  NumericsWorkspace ws;
  ws.SolverOrder = 26;
  EXPECT_EQ(MatrixIndex(ws, 1, 1), 1);
  EXPECT_EQ(MatrixIndex(ws, 2, 1), 27);
  EXPECT_EQ(MatrixIndex(ws, 26, 26), 676);
  ws.SolverOrder = 3;
  EXPECT_EQ(MatrixIndex(ws, 2, 3), 6);
  EXPECT_EQ(MatrixIndex(ws, 3, 3), 9);
}

}  // namespace

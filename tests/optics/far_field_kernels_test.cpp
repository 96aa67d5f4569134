// The far field's shared kernels: every kernel is bit for bit BesselJ0 of its
// own argument, and each distinct argument is evaluated once, on grids of
// whole millimetres (where arguments are shared) and on grids that are not,
// on any number of threads.
#include "optics/far_field_kernels.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "numerics/bessel.h"
#include "optics/far_field.h"
#include "optics_test_states.h"
#include "runtime/worker_pool.h"

namespace {

using optics_test::MakeGridState;

bool SameBits(ExtReal x, ExtReal y) {
  // The 64 mantissa bits and the sign and exponent of the x87 format.
  return std::memcmp(&x, &y, 10) == 0;
}

// How many evaluations sharing should leave: one per distinct bit pattern of
// the arguments at the leading whole millimetres y_0, y_0 + 1, ..., and one
// for every argument at the other points, which share nothing.
int DistinctArguments(const ReductionState& state) {
  const int last = state.profileLast;
  const ExtReal first = state.profileR[0];
  int whole = 0;
  if (first >= 0.0L && std::floor(first) == first) {
    while (whole <= last && state.profileR[whole] == first + ExtReal(whole)) ++whole;
  }
  std::set<std::string> patterns;
  for (int k = 1; k <= kFarFieldSteps; ++k) {
    const ExtReal scale = (ExtReal(k) * 0.1L) / state.outerRadius;
    for (int i = 0; i < whole; ++i) {
      const ExtReal x = state.profileR[i] * scale;
      patterns.insert(std::string(reinterpret_cast<const char*>(&x), 10));
    }
  }
  return int(patterns.size()) + kFarFieldSteps * (last + 1 - whole);
}

struct KernelGridCase {
  const char* name;
  ExtReal b;
  ExtReal a;
  bool shares;  // a grid of whole millimetres shares arguments between steps
};

class FarFieldKernelsThreads : public testing::TestWithParam<KernelGridCase> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(BuildBesselTables()); }
};

TEST_P(FarFieldKernelsThreads, EveryKernelIsBesselJ0OfItsOwnArgument) {
  const KernelGridCase& c = GetParam();
  const ReductionState state = MakeGridState(c.b, c.a);
  const int last = state.profileLast;
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " threads");
    WorkerPool pool(threads);
    const FarFieldKernels kernels(state, kFarFieldSteps, pool);
    NumericsWorkspace ws;
    int mismatches = 0;
    for (int k = 1; k <= kFarFieldSteps; ++k) {
      // The argument exactly as the far field forms it.
      const ExtReal scale = (ExtReal(k) * 0.1L) / state.outerRadius;
      for (int i = 0; i <= last; ++i) {
        const ExtReal expected = BesselJ0(ws, state.profileR[i] * scale);
        if (!SameBits(kernels(k, i), expected) && mismatches++ < 5) {
          ADD_FAILURE() << "step " << k << ", point " << i;
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
    const int all = kFarFieldSteps * (last + 1);
    if (c.shares) {
      EXPECT_LT(kernels.evaluated(), all * 3 / 4);
      EXPECT_EQ(kernels.evaluated(), DistinctArguments(state));
    } else {
      EXPECT_EQ(kernels.evaluated(), all);
    }
  }
}

// Tables are kept for the next kernels of the process: kernels made on the
// memory of a larger grid's, or beside kernels still alive, are their own.
TEST(FarFieldKernelsTables, KernelsOnAKeptTableAreTheirOwn) {
  ASSERT_TRUE(BuildBesselTables());
  const ReductionState large = MakeGridState(0.0L, 500.0L);
  const ReductionState small = MakeGridState(20.0L, 150.4L);
  WorkerPool pool(3);
  NumericsWorkspace ws;
  auto mismatches = [&](const FarFieldKernels& kernels, const ReductionState& state) {
    int count = 0;
    for (int k = 1; k <= kFarFieldSteps; ++k) {
      const ExtReal scale = (ExtReal(k) * 0.1L) / state.outerRadius;
      for (int i = 0; i <= state.profileLast; ++i) {
        count += SameBits(kernels(k, i), BesselJ0(ws, state.profileR[i] * scale)) ? 0 : 1;
      }
    }
    return count;
  };
  { const FarFieldKernels first(large, kFarFieldSteps, pool); }
  const FarFieldKernels onTheLargersTable(small, kFarFieldSteps, pool);
  const FarFieldKernels beside(large, kFarFieldSteps, pool);
  EXPECT_EQ(mismatches(onTheLargersTable, small), 0);
  EXPECT_EQ(mismatches(beside, large), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, FarFieldKernelsThreads,
    testing::Values(KernelGridCase{"1000 mm, no hole", 0.0L, 500.0L, true},
                    KernelGridCase{"hole of 40 mm, short last step", 20.0L, 150.4L, true},
                    KernelGridCase{"three points", 0.0L, 2.0L, true},
                    KernelGridCase{"hole of 25 mm, no whole millimetres", 12.5L, 100.0L, false}),
    [](const testing::TestParamInfo<KernelGridCase>& row) {
      std::string name = row.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace

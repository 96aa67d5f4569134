// The far field's Bessel kernels, shared between steps where the arguments
// coincide bit for bit.
#include "optics/far_field_kernels.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "numerics/bessel_j0_walk.h"
#include "numerics/indexed_array.h"

namespace {

// Products n k beyond this have no table of smallest steps (some 2 MB): the
// largest grid the program holds stays well below.
constexpr long kMaxProduct = 1L << 21;
// A step number must fit the table's bytes.
constexpr int kMaxSharedSteps = 255;

// The leading points of the grid that are the whole millimetres n0, n0 + 1, ...
struct WholeGrid {
  long n0 = 0;
  int count = 0;  // y_i = n0 + i for i < count
};

WholeGrid WholeMillimetres(ConstRealView0 y, int last, int steps) {
  WholeGrid grid;
  const ExtReal first = y[0];
  if (steps > kMaxSharedSteps || !(first >= 0.0L && first < ExtReal(kMaxProduct)) ||
      std::floor(first) != first) {
    return grid;
  }
  grid.n0 = long(first);
  int count = 0;
  while (count <= last && y[count] == ExtReal(grid.n0 + count)) ++count;
  if ((grid.n0 + count) * long(steps) > kMaxProduct) return grid;
  grid.count = count;
  return grid;
}

// Equal with the same sign: for numbers that are not NaN, the same bits.
bool SameBits(ExtReal x, ExtReal y) { return x == y && std::signbit(x) == std::signbit(y); }

}  // namespace

FarFieldKernels::FarFieldKernels(const ReductionState& state, int steps, WorkerPool& pool,
                                 const std::function<void()>& aside) {
  const int last = state.profileLast;
  const ConstRealView0 y = state.profileR;
  stride_ = std::size_t(last) + 1;
  const std::size_t size = std::size_t(steps + 1) * stride_;
  // Left unset until the tasks write them, so that the pages are first
  // touched on the threads that fill them; only what a task wrote is read.
  std::unique_ptr<ExtReal[]> values(new ExtReal[size]);
  std::unique_ptr<std::uint32_t[]> source(new std::uint32_t[size]);

  std::vector<ExtReal> scales(std::size_t(steps) + 1);
  for (int k = 1; k <= steps; ++k) scales[std::size_t(k)] = (ExtReal(k) * 0.1L) / state.outerRadius;

  // smallest[p]: the smallest step h with a whole-millimetre grid point n'
  // such that n' h = p, for every p = n k that the grid and the steps form.
  // Filled from the largest step down, so the smallest one stays; the range
  // of p is shared out in blocks.
  const WholeGrid grid = WholeMillimetres(y, last, steps);
  const long nLast = grid.n0 + grid.count - 1;
  const long products = grid.count > 0 ? nLast * long(steps) + 1 : 0;
  std::unique_ptr<std::uint8_t[]> smallest(new std::uint8_t[std::size_t(products)]);
  constexpr int kBlocks = 64;
  const long block = (products + kBlocks - 1) / kBlocks;
  if (products > 0) {
    pool.ParallelFor(kBlocks, [&](int b) {
      const long lo = long(b) * block;
      const long hi = std::min(products, lo + block);
      for (int h = steps; h >= 1; --h) {
        const long first = std::max(grid.n0, (lo + h - 1) / h);
        const long end = std::min(nLast, (hi - 1) / h);
        for (long n = first; n <= end; ++n) smallest[std::size_t(n * h)] = std::uint8_t(h);
      }
    });
  }

  // Each step walks its own arguments upwards; one that equals the argument
  // of its smallest step's grid point takes that kernel, which that step owns.
  std::vector<int> owned(std::size_t(steps) + 1, 0);
  auto callerWork = [&aside] {
    if (aside) aside();
  };
  pool.ParallelFor(
      steps,
      [&](int index) {
        const int k = index + 1;
        NumericsWorkspace ws;
        BesselJ0Walk j0(ws);
        const ExtReal scale = scales[std::size_t(k)];
        int own = 0;
        for (int i = 0; i <= last; ++i) {
          const ExtReal x = y[i] * scale;
          const std::size_t at = Index(k, i);
          if (i < grid.count) {
            const long p = (grid.n0 + i) * long(k);
            const int h = smallest[std::size_t(p)];
            if (h < k) {
              const int j = int(p / h - grid.n0);
              if (SameBits(y[j] * scales[std::size_t(h)], x)) {
                source[at] = std::uint32_t(Index(h, j));
                continue;
              }
            }
          }
          values[at] = j0(x);
          source[at] = std::uint32_t(at);
          ++own;
        }
        owned[std::size_t(k)] = own;
      },
      callerWork);
  for (int own : owned) evaluated_ += own;
  values_ = std::move(values);
  source_ = std::move(source);
}

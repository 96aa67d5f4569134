// The far field's Bessel kernels, shared between steps where the arguments
// coincide bit for bit.
#include "optics/far_field_kernels.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "numerics/bessel_j0_walk.h"
#include "numerics/indexed_array.h"

namespace {

// Products n k beyond this have no lists of their arguments (some 8 MB): the
// largest grid the program holds stays well below.
constexpr long kMaxProduct = 1L << 21;

// The leading points of the grid that are the whole millimetres n0, n0 + 1, ...
struct WholeGrid {
  long n0 = 0;
  int count = 0;  // y_i = n0 + i for i < count
};

WholeGrid WholeMillimetres(ConstRealView0 y, int last, int steps) {
  WholeGrid grid;
  const ExtReal first = y[0];
  if (!(first >= 0.0L && first < ExtReal(kMaxProduct)) || std::floor(first) != first) {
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

  // For every p = n k that the grid and the steps form, the list of the
  // arguments (n', h) with n' h = p, in increasing order of h: first[p] is
  // the kernel index of its first one, next[] links each to the one after.
  // Built from the largest step down, each argument put in front of its
  // list; the range of p is shared out in blocks, each holding its lists.
  const WholeGrid grid = WholeMillimetres(y, last, steps);
  const long nLast = grid.n0 + grid.count - 1;
  const long products = grid.count > 0 ? nLast * long(steps) + 1 : 0;
  constexpr std::uint32_t kNone = ~std::uint32_t(0);
  std::unique_ptr<std::uint32_t[]> first(new std::uint32_t[std::size_t(products)]);
  std::unique_ptr<std::uint32_t[]> next(new std::uint32_t[grid.count > 0 ? size : 0]);
  constexpr int kBlocks = 64;
  const long block = (products + kBlocks - 1) / kBlocks;
  auto callerWork = [&aside] {
    if (aside) aside();
  };
  if (products > 0) {
    pool.ParallelFor(kBlocks, [&](int b) {
      const long lo = long(b) * block;
      const long hi = std::min(products, lo + block);
      for (long p = lo; p < hi; ++p) first[std::size_t(p)] = kNone;
      for (int h = steps; h >= 1; --h) {
        const long nFirst = std::max(grid.n0, (lo + h - 1) / h);
        const long nEnd = std::min(nLast, (hi - 1) / h);
        for (long n = nFirst; n <= nEnd; ++n) {
          const std::size_t p = std::size_t(n * h);
          const auto at = std::uint32_t(Index(h, int(n - grid.n0)));
          next[at] = first[p];
          first[p] = at;
        }
      }
    });
  }

  // Each step walks its own arguments upwards. One that has the bits of an
  // argument of a smaller step in its list takes the kernel of the first such
  // (the smallest step), which has none before it and so evaluates its own;
  // every other argument is evaluated.
  std::vector<int> owned(std::size_t(steps) + 1, 0);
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
          bool shared = false;
          if (i < grid.count) {
            const std::size_t p = std::size_t((grid.n0 + i) * long(k));
            for (std::uint32_t m = first[p]; m != kNone; m = next[m]) {
              const auto h = int(m / stride_);
              if (h >= k) break;
              const auto j = int(m % stride_);
              if (SameBits(y[j] * scales[std::size_t(h)], x)) {
                source[at] = m;
                shared = true;
                break;
              }
            }
          }
          if (shared) continue;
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

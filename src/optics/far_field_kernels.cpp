// The far field's Bessel kernels, shared between steps where the arguments
// coincide bit for bit.
#include "optics/far_field_kernels.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <numeric>
#include <utility>
#include <vector>

#include "numerics/bessel_j0_walk.h"
#include "numerics/indexed_array.h"

namespace {

// Grid points beyond this many millimetres are not looked at for shared
// arguments, so that the whole numbers formed stay far inside a long; the
// largest grid the program holds stays well below.
constexpr long kMaxWholeMillimetres = 1L << 24;

// The leading points of the grid that are the whole millimetres n0, n0 + 1, ...
struct WholeGrid {
  long n0 = 0;
  int count = 0;  // y_i = n0 + i for i < count
};

WholeGrid WholeMillimetres(ConstRealView0 y, int last) {
  WholeGrid grid;
  const ExtReal first = y[0];
  if (!(first >= 0.0L && first < ExtReal(kMaxWholeMillimetres)) || std::floor(first) != first) {
    return grid;
  }
  grid.n0 = long(first);
  int count = 0;
  while (count <= last && grid.n0 + count < kMaxWholeMillimetres &&
         y[count] == ExtReal(grid.n0 + count)) {
    ++count;
  }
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
  // Left unset until the tasks write them, so that the pages of a new table
  // are first touched on the threads that fill them; only what a task wrote
  // is read.
  Table table = TakeTable(size);
  ExtReal* const values = table.values.get();
  std::uint32_t* const source = table.source.get();

  std::vector<ExtReal> scales(std::size_t(steps) + 1);
  for (int k = 1; k <= steps; ++k) scales[std::size_t(k)] = (ExtReal(k) * 0.1L) / state.outerRadius;
  std::vector<int> owned(std::size_t(steps) + 1, 0);
  const WholeGrid grid = WholeMillimetres(y, last);
  const long nLast = grid.n0 + grid.count - 1;
  constexpr std::uint32_t kNone = ~std::uint32_t(0);
  auto callerWork = [&aside] {
    if (aside) aside();
  };

  // Step k first finds, among its whole millimetres n, the arguments that a
  // smaller step h forms from the same whole number n k = n' h, smallest h
  // first: with g = gcd(h, k), n' = n (k/g) / (h/g), so n runs over the
  // multiples of h/g and n' over those of k/g. The first (n', h) with the
  // same bits lends its kernel; being the first, it has no smaller step with
  // those bits before it and so evaluates its own. Then the step walks its
  // arguments upwards and evaluates every one that found no lender.
  pool.ParallelFor(
      steps,
      [&](int index) {
        const int k = index + 1;
        const ExtReal scale = scales[std::size_t(k)];
        std::uint32_t* const row = &source[Index(k, 0)];
        for (int i = 0; i <= last; ++i) row[i] = kNone;
        for (int h = 1; h < k && grid.count > 0; ++h) {
          const long g = std::gcd(long(h), long(k));
          const long a = h / g;  // n = a m
          const long b = k / g;  // n' = b m > n
          const ExtReal lenderScale = scales[std::size_t(h)];
          for (long m = (grid.n0 + a - 1) / a; b * m <= nLast; ++m) {
            const auto i = int(a * m - grid.n0);
            if (row[i] != kNone) continue;
            const auto j = int(b * m - grid.n0);
            if (SameBits(y[j] * lenderScale, y[i] * scale)) row[i] = std::uint32_t(Index(h, j));
          }
        }
        NumericsWorkspace ws;
        BesselJ0Walk j0(ws);
        int own = 0;
        for (int i = 0; i <= last; ++i) {
          if (row[i] != kNone) continue;
          const std::size_t at = Index(k, i);
          values[at] = j0(y[i] * scale);
          row[i] = std::uint32_t(at);
          ++own;
        }
        owned[std::size_t(k)] = own;
      },
      callerWork);
  for (int own : owned) evaluated_ += own;
  table_ = std::move(table);
}

FarFieldKernels::~FarFieldKernels() { KeepTable(std::move(table_)); }

namespace {

std::mutex keptMutex;  // guards the kept table

}  // namespace

FarFieldKernels::Table& FarFieldKernels::KeptTable() {
  // Never destroyed: the process's end gives its memory back.
  static Table* const kept = new Table;
  return *kept;
}

FarFieldKernels::Table FarFieldKernels::TakeTable(std::size_t size) {
  {
    const std::lock_guard<std::mutex> guard(keptMutex);
    Table& kept = KeptTable();
    if (kept.size >= size) {
      Table taken = std::move(kept);
      kept = Table();
      return taken;
    }
  }
  Table table;
  table.values.reset(new ExtReal[size]);
  table.source.reset(new std::uint32_t[size]);
  table.size = size;
  return table;
}

void FarFieldKernels::KeepTable(Table table) noexcept {
  const std::lock_guard<std::mutex> guard(keptMutex);
  Table& kept = KeptTable();
  if (table.size > kept.size) std::swap(kept, table);
  // The smaller of the two (if any) goes here.
}

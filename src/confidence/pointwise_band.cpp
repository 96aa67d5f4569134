// The pointwise quantiles of many trials' profiles, a block of points a task.
#include "confidence/pointwise_band.h"

#include <algorithm>
#include <cstddef>

#include "confidence/quantile.h"

namespace {

// Eight points of 16 bytes: two cache lines of every row per block.
constexpr int kPointsPerTask = 8;

}  // namespace

void PointwiseBand(const std::vector<const RealArray0*>& rows, int last, std::vector<ExtReal>& low,
                   std::vector<ExtReal>& high, WorkerPool& pool,
                   const std::function<void()>& aside) {
  const int points = last + 1;
  low.assign(std::size_t(points), 0.0L);
  high.assign(std::size_t(points), 0.0L);
  const std::size_t n = rows.size();
  const int tasks = (points + kPointsPerTask - 1) / kPointsPerTask;
  auto task = [&](int block) {
    const int first = block * kPointsPerTask;
    const int count = std::min(kPointsPerTask, points - first);
    // columns[c * n + t]: point first + c of row t.
    std::vector<ExtReal> columns(std::size_t(count) * n);
    for (std::size_t t = 0; t < n; ++t) {
      const RealArray0& row = *rows[t];
      for (int c = 0; c < count; ++c) columns[std::size_t(c) * n + t] = row[first + c];
    }
    constexpr ExtReal kP[2] = {0.1L, 0.9L};
    for (int c = 0; c < count; ++c) {
      ExtReal q[2];
      SelectQuantiles(std::span<ExtReal>(columns.data() + std::size_t(c) * n, n), kP, q);
      const auto point = std::size_t(first) + std::size_t(c);
      low[point] = q[0];
      high[point] = q[1];
    }
  };
  if (aside) {
    auto callAside = [&] { aside(); };
    pool.ParallelFor(tasks, task, callAside);
  } else {
    pool.ParallelFor(tasks, task);
  }
}

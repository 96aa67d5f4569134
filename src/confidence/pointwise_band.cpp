// The pointwise quantiles of many trials' profiles, a block of points a task.
#include "confidence/pointwise_band.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "confidence/quantile.h"

namespace {

// Eight points of 16 bytes: two cache lines of every row per block.
constexpr int kPointsPerTask = 8;

}  // namespace

PointwiseBandTasks::PointwiseBandTasks(const std::vector<const RealArray0*>& rows, int last,
                                       std::vector<ExtReal>& low, std::vector<ExtReal>& high)
    : rows_(rows),
      points_(last + 1),
      count_((last + 1 + kPointsPerTask - 1) / kPointsPerTask),
      low_(low),
      high_(high) {
  low.assign(std::size_t(points_), 0.0L);
  high.assign(std::size_t(points_), 0.0L);
}

void PointwiseBandTasks::operator()(int block) const {
  const std::size_t n = rows_.size();
  const int first = block * kPointsPerTask;
  const int count = std::min(kPointsPerTask, points_ - first);
  // columns[c * n + t]: point first + c of row t.
  std::vector<ExtReal> columns(std::size_t(count) * n);
  for (std::size_t t = 0; t < n; ++t) {
    const RealArray0& row = *rows_[t];
    for (int c = 0; c < count; ++c) columns[std::size_t(c) * n + t] = row[first + c];
  }
  constexpr ExtReal kP[2] = {0.1L, 0.9L};
  for (int c = 0; c < count; ++c) {
    ExtReal q[2];
    SelectQuantiles(std::span<ExtReal>(columns.data() + std::size_t(c) * n, n), kP, q);
    const auto point = std::size_t(first) + std::size_t(c);
    low_[point] = q[0];
    high_[point] = q[1];
  }
}

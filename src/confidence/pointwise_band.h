// The band of a profile over many trials: at each grid point, the 10 % and
// 90 % quantiles of the trials' values there.
#pragma once

#include <vector>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// low[i] and high[i] (sized last + 1 by the constructor) are the 10 % and
// 90 % quantiles (SortedQuantile) of (*rows[t])[i] over the rows t, for
// i = 0..last; every row holds at least last + 1 values, and there is at
// least one row. The points are shared out as count() tasks of neighbouring
// points, each task reading its block row by row, so that a row's cache
// lines are fetched once per block rather than once per point. The tasks go
// into a batch of the pool with the summary's other work, so that the pool
// is woken once for all of it. Holds references to rows, low and high.
class PointwiseBandTasks {
 public:
  PointwiseBandTasks(const std::vector<const RealArray0*>& rows, int last,
                     std::vector<ExtReal>& low, std::vector<ExtReal>& high);
  int count() const { return count_; }
  // Fills the points of block `block`, 0 <= block < count().
  void operator()(int block) const;

 private:
  const std::vector<const RealArray0*>& rows_;
  int points_;
  int count_;
  std::vector<ExtReal>& low_;
  std::vector<ExtReal>& high_;
};

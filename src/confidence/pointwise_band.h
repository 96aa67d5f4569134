// The band of a profile over many trials: at each grid point, the 10 % and
// 90 % quantiles of the trials' values there.
#pragma once

#include <functional>
#include <vector>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "runtime/worker_pool.h"

// low[i] and high[i] (sized last + 1) are the 10 % and 90 % quantiles
// (SortedQuantile) of (*rows[t])[i] over the rows t, for i = 0..last; every
// row holds at least last + 1 values, and there is at least one row. The
// points are shared out to the pool in blocks of neighbouring points, each
// block read row by row, so that a row's cache lines are fetched once per
// block rather than once per point. With `aside`, the calling thread runs it
// while the workers start on the points (WorkerPool::ParallelFor with work of
// the caller's own).
void PointwiseBand(const std::vector<const RealArray0*>& rows, int last, std::vector<ExtReal>& low,
                   std::vector<ExtReal>& high, WorkerPool& pool,
                   const std::function<void()>& aside = nullptr);

// The Bessel kernel J0(y_i v_k / a) of the far field at every grid point and
// every focal-plane step, with each argument that recurs bit for bit evaluated
// once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "runtime/worker_pool.h"

// The kernel of step k = 1..steps at grid point i = 0..M is J0(x), x = y_i (v /
// a) with v = k 0.1 (in that order: the scale v / a first, then the product),
// as the far field forms it. On a grid of whole millimetres (y_i = n0 + i) the
// arguments of steps k and h < k meet whenever the whole numbers n k and n' h
// are equal: the steps' scales are then often in the ratio n' : n exactly, and
// so are the products. Each argument (n, k) is compared with those (n', h) of
// the smaller steps h that have n' h = n k, smallest step first; the first
// with the same bits lends it its kernel, and an argument with none gets its
// own evaluation (so the one that lends has its own). So every kernel is bit
// for bit BesselJ0 of its own argument, whatever is shared, and each distinct
// argument of one product is evaluated once: 45,790 evaluations of 98,196
// arguments for a 1000 mm mirror.
//
// The constructor reads profileLast, profileR and outerRadius of `state` and
// nothing else, so the caller may form the rest of the record meanwhile; it
// evaluates the kernels on the threads of `pool` in one batch, a task per
// step (the search for lenders, then one walk along the step's own
// arguments). A grid that does not start at a whole millimetre, or points
// that are not whole millimetres, have no shared arguments. Needs the Bessel
// tables built and every argument inside them (0 <= x < 20). All its memory
// (16 + 4 bytes per kernel) is allocated before the batch: std::bad_alloc
// leaves no batch begun.
// A given `aside` is called on the calling thread while the workers start on
// the kernels (WorkerPool::ParallelFor with aside), after every allocation.
//
// The table's memory is not given back when the kernels go: it is kept for
// the next table of the process (the larger of two is kept), and the end of
// the process gives it back. Giving back memory that the system mapped for
// it makes the kernel interrupt every CPU that runs a thread of the process,
// which with the workers up costs more than a millisecond for a large
// mirror's table, right on the run's path.
class FarFieldKernels {
 public:
  FarFieldKernels(const ReductionState& state, int steps, WorkerPool& pool,
                  const std::function<void()>& aside = {});
  ~FarFieldKernels();
  FarFieldKernels(const FarFieldKernels&) = delete;
  FarFieldKernels& operator=(const FarFieldKernels&) = delete;

  // The kernel of step k (1..steps) at grid point i (0..M).
  ExtReal operator()(int k, int i) const { return table_.values[table_.source[Index(k, i)]]; }

  // How many kernels were evaluated, out of steps (M + 1).
  int evaluated() const { return evaluated_; }

 private:
  std::size_t Index(int k, int i) const { return std::size_t(k) * stride_ + std::size_t(i); }

  // The table's two arrays, of `size` entries each.
  struct Table {
    std::size_t size = 0;
    std::unique_ptr<ExtReal[]> values;        // by Index; only the evaluated ones are set
    std::unique_ptr<std::uint32_t[]> source;  // by Index: the Index of the kernel to use
  };
  // A kept table of at least `size` entries, or a new one.
  static Table TakeTable(std::size_t size);
  // Keeps `table` for the next one, unless a larger one is kept.
  static void KeepTable(Table table) noexcept;
  static Table& KeptTable();

  std::size_t stride_ = 0;  // M + 1
  Table table_;
  int evaluated_ = 0;
};

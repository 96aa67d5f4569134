// The geometry of one transfer of the pupil's autocorrelation, laid out once:
// where the quadrature's nodes fall in the overlap of the two shifted pupils
// and between which wavefront samples each of their radii lies. Only the
// wavefront's values differ between the mirrors read on the same samples, so
// the transfers of many trials share it and pay for the phase terms alone.
#pragma once

#include <cstdint>
#include <vector>

#include "images/transfer_rule.h"
#include "numerics/ext_real.h"

struct TransferPlan {
  // Where a radius t reads the samples, as RadialWavefront::At reads them:
  // waves[lo] + (waves[lo + 1] - waves[lo]) f inside them, or one of the
  // ends, 0 for no samples, NaN for a NaN radius.
  struct Reading {
    static constexpr std::int32_t kFront = -1;
    static constexpr std::int32_t kBack = -2;
    static constexpr std::int32_t kZero = -3;
    static constexpr std::int32_t kNaN = -4;
    std::int32_t lo = kZero;
    ExtReal f = 0.0L;
  };
  // A node across the shift at one node along it: its weight, the
  // substitution's dx/du, half the height of the overlap there and the whole
  // height (the transfer of a flat wavefront). Its readings start at `first`
  // in `inside` when every one of them lies between two samples (the sums'
  // common case, read without asking which case each is), else in `edge`.
  struct Column {
    ExtReal weight = 0.0L;
    ExtReal dxdu = 0.0L;
    ExtReal half = 0.0L;
    ExtReal height = 0.0L;
    std::size_t first = 0;
    bool inside = true;
  };
  // The readings of the columns that lie inside the samples, apart by kind
  // so that the sums load only what they use: for node j across a column
  // the two radii's intervals lo at first + 2 j and first + 2 j + 1 and the
  // fractions f at the same places.
  struct InsideReadings {
    std::vector<std::int32_t> lo;
    std::vector<ExtReal> f;
  };

  ExtReal s = 0.0L;
  ExtReal eps = 0.0L;                 // the obstruction, the first sample
  std::vector<ExtReal> rho;           // the samples the readings refer to
  std::vector<ExtReal> weights;       // the rule's weights, across the shift
  std::vector<Column> columns;        // in order, panel after panel
  std::vector<std::size_t> panelEnd;  // one past each panel's last column
  // For each column and node j across it, the readings of the two radii at
  // first + 2 j and first + 2 j + 1 (in `inside` or `edge`, as the column
  // says); both empty when the plan was made for a flat wavefront, which
  // reads none.
  InsideReadings inside;
  std::vector<Reading> edge;
};

// The plan of the transfer at s of wavefronts sampled at `rho` (increasing,
// rho.front() the obstruction) by the rule `transferRule`, the nodes placed
// with exactly the operations of the transfer itself. With `flat` the
// readings are left out (a flat wavefront reads none). s outside (0, 1) gives
// a plan without columns.
TransferPlan MakeTransferPlan(const TransferRule& transferRule, const std::vector<ExtReal>& rho,
                              ExtReal s, bool flat);

// A wavefront's values as the plans' sums read them inside the samples: for
// each interval its lower sample and the step to the next, the same
// subtraction for every node that reads the interval. Where `fourfold`, both
// are four times over (the samples neither beyond kWaveCosineReach / 8 nor,
// unless 0, below 2^-8000 in size, nor any step), so that the sums' own
// operations give four times each phase difference, exactly. Formed once for
// all the transfers of one wavefront.
struct PlannedSamples {
  struct Interval {
    ExtReal value = 0.0L;
    ExtReal step = 0.0L;
  };
  std::vector<Interval> intervals;
  bool fourfold = false;
};

PlannedSamples PlanSamples(const std::vector<ExtReal>& waves);

// The transfer at the plan's s of the wavefront with the values `waves` on the
// plan's samples (as many as rho; flat: all zero, for a plan made with flat):
// 1 at s <= 0, 0 at s >= 1, else the sum of cos 2 pi (W(rho1) - W(rho2)) over
// the nodes, bit for bit as OpticalTransfer forms it. Forms the samples'
// table for the call.
ExtReal PlannedTransfer(const TransferPlan& plan, const std::vector<ExtReal>& waves, bool flat);

// The same for a wavefront that is not flat, with its table `samples`
// (PlanSamples(waves)) formed by the caller.
ExtReal PlannedTransfer(const TransferPlan& plan, const std::vector<ExtReal>& waves,
                        const PlannedSamples& samples);

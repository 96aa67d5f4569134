// J0 along a run of non-decreasing arguments, as the far field needs it at
// every grid point of one focal-plane radius: the same spline, the same
// arithmetic, the same bits as BesselJ0, without its interval search.
#pragma once

#include <array>

#include "numerics/ext_real.h"
#include "numerics/workspace.h"

// One walk serves one run of arguments. For 0 <= x < 20 (the tables' range)
// the knot interval is found by stepping right from the interval of the
// previous argument, and the order-7 basis and the sum over the seven
// coefficients are formed with exactly the operations of BesselJ0 in the same
// order, minus the tests that cannot fail on that range; the result is bit for
// bit BesselJ0(x). Any other argument (negative, 20 and above, NaN) is handed
// to BesselJ0 itself with the workspace given here, whose knot-search hint is
// all it moves. An argument below the previous one starts the walk again from
// the first interval, so any order of arguments gives BesselJ0's values; only
// a non-decreasing run gets them at the cost of a step or two each.
//
// Reads besselTables, which must have been built when the walk is made (it
// takes its copy of the knots then) and have the layout BuildBesselTables
// gives them: order 7, 33 knots, 0 seven times, 1 .. 19, 20 seven times.
// Tables of another layout get BesselJ0 for every argument. Allocates nothing; a walk
// belongs to one thread.
class BesselJ0Walk {
 public:
  explicit BesselJ0Walk(NumericsWorkspace& ws);

  ExtReal operator()(ExtReal x);

 private:
  NumericsWorkspace& ws_;
  // The knots t[1..33] at their positions (knots_[0] unused). They are whole
  // numbers, so a double holds each exactly and widens back to the same
  // ExtReal; it is loaded in a fraction of the time of an ExtReal.
  std::array<double, 34> knots_{};
  bool walkable_ = false;  // the tables have the layout the walk relies on
  int left_ = 7;           // t[left_] <= the previous argument, 7 before the first
};

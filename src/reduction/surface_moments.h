// The Runge-Kutta step of the six moments of the height (components 2..7 of
// the surface equations) from the heights that the step's four stages read:
// the moments do not feed back into the height, so a march steps the height
// through its stages first and the moments after it, one by one.
#pragma once

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"
#include "reduction/surface_rhs.h"

// The stages' derivatives of one moment component i (2..7) and its step, from
// the heights zIn[s] that the four stages read at the radii radius[s]: the
// operations of the Runge-Kutta step (OdeStepOf) on that component, in its
// order.
template <int kComponent>
inline void StepMoment(const ExtReal (&zIn)[4], const MomentRadius (&radius)[4], ExtReal h,
                       ConstRealView1 y, RealView1 yOut) {
  // y may be yOut itself: the start is read before the end is written.
  const ExtReal y0 = y[kComponent];
  ExtReal k = MomentIntegrand<kComponent>(zIn[0], radius[0]);
  ExtReal stage = (h * 0.5L) * k + y0;
  ExtReal acc = stage;
  k = MomentIntegrand<kComponent>(zIn[1], radius[1]);
  stage = (h * 0.5L) * k + y0;
  acc = stage * 2.0L + acc;
  k = MomentIntegrand<kComponent>(zIn[2], radius[2]);
  stage = h * k + y0;
  acc = acc + stage;
  k = MomentIntegrand<kComponent>(zIn[3], radius[3]);
  yOut[kComponent] = ((h * 0.5L) * k + acc - y0) / 3.0L;
}

// StepMoment<2..7> in turn, in place (y holds the step's start and takes its
// end): the compiled form of the six moments' steps.
inline void StepMomentsOnRadii(const ExtReal (&z)[4], const MomentRadius (&radius)[4], ExtReal h,
                               RealView1 y) {
  StepMoment<2>(z, radius, h, y, y);
  StepMoment<3>(z, radius, h, y, y);
  StepMoment<4>(z, radius, h, y, y);
  StepMoment<5>(z, radius, h, y, y);
  StepMoment<6>(z, radius, h, y, y);
  StepMoment<7>(z, radius, h, y, y);
}

// With the traps masked only (a trial's march): on x87 the steps are one
// block whose operations come in another order than the compiled form's, so
// that a trap would report another first fault.
// The steps of the six moments from x to xEnd from the heights z[s] that the
// four stages read: StepMoment<2..7> with the radii MomentRadiusOf(x), of the
// midpoint h * 0.5 + x (h = xEnd - x) twice and of xEnd, in place (y holds
// the step's start and takes its end), bit for bit. x and xEnd are read where
// they are (the march keeps them in the profile's radii).
void StepMoments(const ExtReal (&z)[4], const ExtReal& x, const ExtReal& xEnd, RealView1 y);

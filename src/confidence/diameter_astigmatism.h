// Primary astigmatism from reading sets taken along several diameters from one
// micrometer zero, by least squares: each zone keeps a reading of its own
// (the axisymmetric profile), and each diameter's readings move together by
// the astigmatism's change of its curvature along that diameter.
#pragma once

#include <cstdint>

#include "model/diameter_astigmatism.h"
#include "model/reading_sets.h"
#include "model/reduction_state.h"

// The trials of the interval of the P-V and the axis.
inline constexpr int kAstigmatismTrials = 4000;

// The astigmatism that the sets of `sets` show, for the reduced measurement
// `state` (its test set-up, zone radii, outer radius and the best-fit
// parabola's radius of curvature).
//
// Nothing is asked (asked false) when no set gives an angle and the sheet
// does not give shared_zero. cannotInfer says why in one line when the sets
// do not share one zero (shared_zero is not true: relative readings then
// have each set's mean removed, absolute ones are not said to share it), or
// name fewer than two diameters (angles equal modulo 180° within 0.5° are
// one diameter), or too few zones were read along two or more of them for
// the offsets to be solved.
//
// The readings are capX + zeroOffset of every set, each zone a set leaves out
// left out. The model of the reading of zone z in set s is
//   x[s][z] = f[z] + g[z]·(p cos 2θs + q sin 2θs),
// f free per zone, g[z] the change of zone z's reading per unit change of
// the curvature coefficient c of z = c·r² (from the readings of the
// paraboloid of the state's radius of curvature in this test, whose c is
// 1/(2R); about r² − 2R² in the knife-edge test with a moving source). With
// two diameters only the component of (p, q) along their difference is
// found (oneComponent), the other taken as 0.
//
// The interval: the scatter of the readings about the model (sigmaMm, with
// degreesOfFreedom) gives the covariance of (p, q); kAstigmatismTrials draws
// of Student-t deviates keyed by `seed` about the estimate give the 10/90
// and 2.5/97.5 % quantiles of the P-V and the axis, and the same draws about
// 0 the detection limit (their 95 % quantile of the P-V). No interval when no
// degree of freedom is left.
DiameterAstigmatism EstimateAstigmatism(const ReductionState& state, const ReadingSets& sets,
                                        std::uint64_t seed);

// The diffraction pattern of the measured mirror in its focal plane beside that
// of a perfect mirror of the same annulus, with the ratio of their encircled
// energies, along one radius v = 0 .. 19.6 of the focal plane.
#pragma once

#include <functional>

#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "optics/row_sinks.h"
#include "runtime/worker_pool.h"

// Number of steps of 0.1 in v; every even step is a row.
inline constexpr int kFarFieldSteps = 196;

struct FarFieldPair {
  ExtReal p = 0.0L;  // integral of the cosine samples against J0
  ExtReal q = 0.0L;  // integral of the sine samples against J0
};

struct AiryValues {
  ExtReal alpha = 0.0L;      // J1(v) - eps J1(eps v)
  ExtReal intensity = 0.0L;  // (2 alpha / ((1 - eps^2) v))^2, 1 at the centre
};

// P and Q at focal-plane radius v: PupilQuadrature of pupilCos[i] J0(y_i (v/a))
// and of pupilSin[i] J0(y_i (v/a)), i = 0..M, in one pass that evaluates J0
// once per grid point for both (bit for bit the two quadratures). Reads
// outerRadius, profileLast, profileR, pupilCos and pupilSin. Needs
// 0 <= v <= 19.6 and a grid within [0, a], so that every Bessel argument lies
// inside the tables. The J0 evaluations move the knot-search hint of ws only.
FarFieldPair FarFieldIntegrals(const ReductionState& state, NumericsWorkspace& ws, ExtReal v);
// The same with the pupil samples of the evaluation `against` a reference.
FarFieldPair FarFieldIntegrals(const ReductionState& state, const Evaluation& against,
                               NumericsWorkspace& ws, ExtReal v);

// The perfect annular pattern of obstruction ratio eps at v > 0.
AiryValues AiryPattern(NumericsWorkspace& ws, ExtReal v, ExtReal epsilon);

// Half the energy integral of the perfect pattern of a full disc within v, with
// the intensity 1 at the centre: 1 - J0(v)^2 - J1(v)^2.
ExtReal PerfectDiscHalfEnergy(NumericsWorkspace& ws, ExtReal v);

// Writes the far-field section through the sink: BeginFarFieldSection; the
// centre row (angle 0, perfect pattern 0, measured pattern 2.5 log10 S and
// encircled-energy ratio 100 S, S = StrehlRatio: at v = 0 the kernel J0(0) is
// exactly 1, so the integrals are the pupil integrals themselves); then for
// k = 1..196 at v = k 0.1 the measured and perfect intensities feed running
// Simpson sums of intensity times v, and every even k writes the angle in
// seconds of arc (v 178.2 / (pi^2 a), the angle v lambda / (2 pi a) for
// 550 nm), both magnitudes and the encircled-energy ratio in percent (half the
// perfect pattern's energy integral in closed form 1 - J0^2 - J1^2 when b is
// exactly 0, else its Simpson sum); EndSection. The caller closes the file.
//
// An intensity of exactly 0 has no magnitude: the previous step's value is
// carried. Before any step the carried values are those of the centre row, 0
// for the perfect pattern and the Strehl ratio's magnitude for the measured
// one. A Strehl ratio of exactly 0 (a pupil whose integrals cancel exactly)
// has no logarithm either; its magnitude is taken as that of the smallest
// normal ExtReal, about -12330, fainter than any intensity the pupil can
// produce at full precision. A perfect-pattern intensity that underflows to 0
// is carried in the same way as an exact 0.
//
// The 196 steps' integrals are independent: they are computed first, by the
// threads of `pool`, from the kernels of FarFieldKernels (each distinct
// argument's J0 evaluated once, then each step's sums exactly as
// FarFieldIntegrals forms them), and the running sums and the rows then follow
// on the calling thread in the order of k, so the rows are bit for bit the
// same for any number of threads. The pool's
// workers are started here if they have not been yet.
//
// The perfect pattern's values at each step (AiryPattern, and
// PerfectDiscHalfEnergy at even steps of a full disc) are formed in the same
// tasks as the step's integrals.
//
// Reads outerRadius, innerRadius, the grid, the pupil samples and the pupil
// integrals; changes nothing in the state. Uses the Bessel tables, which must
// have been built.
//
// A given `aside` is work of the caller's own that runs on the calling thread
// while the workers compute the kernels (WorkerPool::ParallelFor with aside),
// or, where there is no memory for the kernels' table, first and alone;
// either way before the sink is called at all; its exception passes through. Until `aside`
// has returned, nothing but the grid (profileLast, profileR) and the radii is
// read, by the kernels: it may form the rest of the state and the
// evaluation, the surface pass with its pupil samples and integrals, while
// the kernels are computed.
void WriteFarFieldSection(const ReductionState& state, FarFieldSink& sink, WorkerPool& pool,
                          const std::function<void()>& aside = {});

// The same on the calling thread alone.
void WriteFarFieldSection(const ReductionState& state, FarFieldSink& sink);

// The far field of the evaluation `against` a reference (its pupil samples and
// integrals) on the grid and annulus of `state`, as above.
void WriteFarFieldSection(const ReductionState& state, const Evaluation& against,
                          FarFieldSink& sink, WorkerPool& pool,
                          const std::function<void()>& aside = {});

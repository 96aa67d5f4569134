// Far-field pattern of the annular pupil by the Hankel transform of order 0,
// and the encircled energy by Simpson's rule in the focal plane.
#include "optics/far_field.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <numbers>
#include <optional>

#include "numerics/bessel.h"
#include "numerics/bessel_j0_walk.h"
#include "optics/far_field_kernels.h"
#include "optics/pupil_quadrature.h"
#include "optics/strehl_ratio.h"

namespace {

// 2.5 log10 x of a positive intensity, as magnitudeScale ln x.
ExtReal Magnitude(ExtReal magnitudeScale, ExtReal intensity) {
  return magnitudeScale * std::log(intensity);
}

// FarFieldIntegrals of step k with the kernels taken from the table: the same
// products and sums in the same order on the same kernel values.
FarFieldPair StepIntegrals(const ReductionState& state, const Evaluation& against,
                           const FarFieldKernels& kernels, int k) {
  const ConstRealView0 cosine = against.pupilCos;
  const ConstRealView0 sine = against.pupilSin;
  const std::array<ExtReal, 2> sums = PupilRule<2>(state, [&](int i) {
    const ExtReal kernel = kernels(k, i);
    return std::array<ExtReal, 2>{cosine[i] * kernel, sine[i] * kernel};
  });
  return {sums[0], sums[1]};
}

}  // namespace

FarFieldPair FarFieldIntegrals(const ReductionState& state, NumericsWorkspace& ws, ExtReal v) {
  return FarFieldIntegrals(state, state, ws, v);
}

FarFieldPair FarFieldIntegrals(const ReductionState& state, const Evaluation& against,
                               NumericsWorkspace& ws, ExtReal v) {
  const ExtReal scale = v / state.outerRadius;
  const ConstRealView0 y = state.profileR;
  const ConstRealView0 cosine = against.pupilCos;
  const ConstRealView0 sine = against.pupilSin;
  // The arguments y_i (v/a) grow with i, and the rule takes the samples in
  // that order: J0 walks along the knots instead of searching them.
  BesselJ0Walk j0(ws);
  const std::array<ExtReal, 2> sums = PupilRule<2>(state, [&](int i) {
    const ExtReal kernel = j0(y[i] * scale);
    return std::array<ExtReal, 2>{cosine[i] * kernel, sine[i] * kernel};
  });
  return {sums[0], sums[1]};
}

AiryValues AiryPattern(NumericsWorkspace& ws, ExtReal v, ExtReal epsilon) {
  AiryValues airy;
  airy.alpha = BesselJ1(ws, v) - epsilon * BesselJ1(ws, epsilon * v);
  const ExtReal amplitude = 2.0L * airy.alpha / ((1.0L - epsilon * epsilon) * v);
  airy.intensity = amplitude * amplitude;
  return airy;
}

ExtReal PerfectDiscHalfEnergy(NumericsWorkspace& ws, ExtReal v) {
  const ExtReal j0 = BesselJ0(ws, v);
  const ExtReal j1 = BesselJ1(ws, v);
  return 1.0L - j0 * j0 - j1 * j1;
}

void WriteFarFieldSection(const ReductionState& state, FarFieldSink& sink) {
  WorkerPool callerOnly(1);
  WriteFarFieldSection(state, sink, callerOnly);
}

void WriteFarFieldSection(const ReductionState& state, FarFieldSink& sink, WorkerPool& pool,
                          const std::function<void()>& aside) {
  WriteFarFieldSection(state, state, sink, pool, aside);
}

void WriteFarFieldSection(const ReductionState& state, const Evaluation& against,
                          FarFieldSink& sink, WorkerPool& pool,
                          const std::function<void()>& aside) {
  const ExtReal a = state.outerRadius;
  const ExtReal b = state.innerRadius;
  constexpr ExtReal pi = std::numbers::pi_v<ExtReal>;
  const ExtReal epsilon = b / a;

  // Step k's values at index k; index 0 is the centre, which needs none.
  // The kernels first, each distinct argument once, then the sums. Without
  // the memory for the kernels' table (a few MB), each step evaluates its own
  // kernels as it goes: the same values, at about twice the cost.
  // The perfect pattern's values at each step are as independent and are
  // formed in the same tasks.
  struct StepValues {
    FarFieldPair pq;
    AiryValues airy;
    ExtReal discEnergy = 0.0L;  // PerfectDiscHalfEnergy, for a full disc at even steps
  };
  std::array<StepValues, kFarFieldSteps + 1> steps;
  // The caller's own work runs beside the kernels, which read the grid
  // alone; without the memory for their table (which runs out before the
  // caller's work starts, if at all) it runs first. Nothing reads the pupil
  // samples or integrals before it has returned.
  bool asideStarted = false;
  auto callerWork = [&] {
    asideStarted = true;
    if (aside) aside();
  };
  std::optional<FarFieldKernels> kernels;
  try {
    kernels.emplace(state, kFarFieldSteps, pool, callerWork);
  } catch (const std::bad_alloc&) {
    if (asideStarted) throw;
  }
  if (!asideStarted) callerWork();
  pool.ParallelFor(kFarFieldSteps, [&](int index) {
    const int k = index + 1;
    const ExtReal v = ExtReal(k) * 0.1L;
    StepValues& step = steps[std::size_t(k)];
    NumericsWorkspace stepWs;
    if (kernels) {
      step.pq = StepIntegrals(state, against, *kernels, k);
    } else {
      step.pq = FarFieldIntegrals(state, against, stepWs, v);
    }
    step.airy = AiryPattern(stepWs, v, epsilon);
    if (k % 2 == 0 && b == 0.0L) step.discEnergy = PerfectDiscHalfEnergy(stepWs, v);
  });

  // At v = 0 the kernel J0(0) is exactly 1: the integrals are the pupil
  // integrals, so the centre row holds the Strehl ratio the summary prints. A
  // pupil whose integrals cancel exactly has no logarithm; it is shown as the
  // faintest magnitude that full precision can express.
  const ExtReal magnitudeScale = 2.5L / std::log(10.0L);
  const ExtReal strehl = StrehlRatio(state, against);
  const ExtReal strehlMagnitude =
      strehl != 0.0L ? Magnitude(magnitudeScale, strehl)
                     : Magnitude(magnitudeScale, std::numeric_limits<ExtReal>::min());

  // Magnitudes carried over an exactly zero intensity start as the centre's.
  ExtReal patternMagnitude = strehlMagnitude;
  ExtReal airyMagnitude = 0.0L;
  ExtReal energySumPattern = 0.0L;
  ExtReal energySumAiry = 0.0L;
  const ExtReal angleScale = 178.2L / (pi * pi) / a;

  // The section's rows, all after the computation, so that the sink sees
  // nothing while the caller's own work may still be writing elsewhere.
  sink.BeginFarFieldSection();
  sink.WriteFarFieldRow(0.0L, 0.0L, strehlMagnitude, 100.0L * strehl, true);

  for (std::int16_t k = 1; k <= kFarFieldSteps; ++k) {
    const ExtReal v = ExtReal(k) * 0.1L;

    const StepValues& step = steps[std::size_t(k)];
    const FarFieldPair pq = step.pq;
    const ExtReal patternIntensity = RelativeIntensity(state, pq.p, pq.q);
    // A dark point exactly at a sample has no magnitude; the last one stands.
    if (patternIntensity != 0.0L) patternMagnitude = Magnitude(magnitudeScale, patternIntensity);

    const AiryValues airy = step.airy;
    if (airy.alpha != 0.0L && airy.intensity != 0.0L) {
      airyMagnitude = Magnitude(magnitudeScale, airy.intensity);
    }

    // Simpson's rule in v with step 0.1 on intensity times v: an odd step is
    // the middle of a panel (weight 4), an even step closes one panel and
    // opens the next (weight 1 each), with the row written between the two.
    if (k % 2 != 0) {
      energySumPattern = energySumPattern + 4.0L * patternIntensity * v;
      energySumAiry = energySumAiry + 4.0L * airy.intensity * v;
      continue;
    }

    energySumPattern = energySumPattern + patternIntensity * v;
    energySumAiry = energySumAiry + airy.intensity * v;
    // Half the perfect pattern's energy within v: in closed form for a full
    // disc, else its own Simpson sum.
    ExtReal energyAiry;
    if (b == 0.0L) {
      energyAiry = step.discEnergy;
    } else {
      energyAiry = 0.1L * energySumAiry / 6.0L;
    }
    const ExtReal energyRatio = 0.1L * energySumPattern / 6.0L / energyAiry * 100.0L;
    sink.WriteFarFieldRow(angleScale * v, airyMagnitude, patternMagnitude, energyRatio, false);
    energySumPattern = energySumPattern + patternIntensity * v;
    energySumAiry = energySumAiry + airy.intensity * v;
  }

  sink.EndSection();
}

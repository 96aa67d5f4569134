// Reading sets made from exact readings plus noise and per-set offsets.
#include "support/simulated_sets.h"

#include <random>
#include <vector>

namespace {

// Fills in what both the exact and the simulated record start from: the test, the mirror's radii
// and the zones. The reading arrays are only sized here; ExactMeasurement fills them.
ReductionState InputGroup(const SimulationPlan& plan) {
  ReductionState state;
  state.testKind = plan.kind;
  state.sourceDistance = plan.sourceDistance;
  // A source distance of exactly 0 stands for a moving source; 2000, say, gives a fixed one.
  state.sourceMode = plan.sourceDistance == 0.0L ? SourceMode::moving : SourceMode::fixed;
  state.outerRadius = plan.mirror.outerRadius;
  state.innerRadius = plan.mirror.innerRadius;
  const int n = int(plan.zoneRadii.size());
  state.zoneCount = std::int16_t(n);
  state.zoneRadius.assign(n);
  state.capX.assign(n);
  state.capY.assign(n);
  // Zones count from 1 and the plan's vector from 0, so zone 1 takes zoneRadii[0].
  for (int z = 1; z <= n; ++z) state.zoneRadius[z] = plan.zoneRadii[std::size_t(z - 1)];
  return state;
}

}  // namespace

ReductionState ExactMeasurement(const SimulationPlan& plan) {
  ReductionState state = InputGroup(plan);
  for (int z = 1; z <= state.zoneCount; ++z) {
    const ZoneReading exact =
        ExactReadings(plan.mirror, plan.kind, plan.sourceDistance, state.zoneRadius[z]);
    state.capX[z] = exact.capX;
    state.capY[z] = exact.capY;
  }
  return state;
}

SimulationPlan SmallMirrorPlan(ExtReal conicConstant, int sets) {
  SimulationPlan plan;
  plan.mirror.outerRadius = 75.0L;
  plan.mirror.vertexRadius = 1500.0L;
  plan.mirror.conicConstant = conicConstant;
  plan.kind = TestKind::foucault;
  plan.zoneRadii = kSmallMirrorZones;
  plan.sets = sets;
  plan.sigma = 0.05L;
  plan.zero = ReadingZero::relative;
  plan.offsetSpread = 5.0L;
  return plan;
}

// The engine is local, so the result depends on plan and seed alone. Adding or reordering draws
// changes the readings a seed gives.
SimulatedSets SimulateSets(const SimulationPlan& plan, std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<long double> noise(0.0L, plan.sigma);
  std::uniform_real_distribution<long double> offset(-plan.offsetSpread, plan.offsetSpread);

  SimulatedSets sim;
  sim.measurement = ExactMeasurement(plan);
  const int zones = sim.measurement.zoneCount;
  const int sets = plan.sets;
  const bool relative = plan.zero == ReadingZero::relative;
  const bool lateral = plan.kind == TestKind::caustic;
  sim.axial = {plan.zero, zones, sets, std::vector<ExtReal>(std::size_t(zones * sets))};
  if (lateral) {
    // Lateral readings stay absolute even in a relative plan, as no offset is added to them below.
    sim.lateral = {ReadingZero::absolute, zones, sets,
                   std::vector<ExtReal>(std::size_t(zones * sets))};
  }
  for (int s = 1; s <= sets; ++s) {
    // Drawn once per set, so that all its zones shift together.
    const ExtReal a = relative ? offset(engine) : 0.0L;
    for (int z = 1; z <= zones; ++z) {
      // The sets of a zone lie side by side: with 5 sets, zone 2 of set 3 is at 1 * 5 + 2 = 7.
      const std::size_t at = std::size_t((z - 1) * sets + (s - 1));
      sim.axial.values[at] = sim.measurement.capX[z] + a + noise(engine);
      if (lateral) sim.lateral.values[at] = sim.measurement.capY[z] + noise(engine);
    }
  }

  // Taken before the last loop overwrites capX with the averaged readings.
  ExtReal exactMean = 0.0L;
  for (int z = 1; z <= zones; ++z) exactMean += sim.measurement.capX[z];
  exactMean = exactMean / ExtReal(zones);
  std::vector<ExtReal> setMean(std::size_t(sets), 0.0L);
  for (int s = 1; s <= sets; ++s) {
    for (int z = 1; z <= zones; ++z) setMean[std::size_t(s - 1)] += sim.axial.At(z, s);
    setMean[std::size_t(s - 1)] = setMean[std::size_t(s - 1)] / ExtReal(zones);
  }
  for (int z = 1; z <= zones; ++z) {
    ExtReal x = 0.0L;
    ExtReal y = 0.0L;
    for (int s = 1; s <= sets; ++s) {
      // Subtracting the set's mean cancels its offset, and exactMean restores the level. Without
      // noise, exact readings 1 and 3 with offset 5 read 6 and 8; less their mean 7 they are -1
      // and 1, and adding 2 gives 1 and 3 again.
      x += relative ? sim.axial.At(z, s) - setMean[std::size_t(s - 1)] : sim.axial.At(z, s);
      if (lateral) y += sim.lateral.At(z, s);
    }
    sim.measurement.capX[z] = x / ExtReal(sets) + (relative ? exactMean : 0.0L);
    if (lateral) sim.measurement.capY[z] = y / ExtReal(sets);
  }
  return sim;
}

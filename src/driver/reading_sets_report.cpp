// The reading sets of a sheet, each reduced alone, and as tables of readings.
#include "driver/reading_sets_report.h"

#include <string>
#include <vector>

#include "optics/evaluate_mirror.h"
#include "runtime/console.h"
#include "text/set_summary.h"

namespace {

ReadingTable Table(const ReadingSets& sets, RealArray1 ReadingSet::*readings, ReadingZero zero) {
  ReadingTable table;
  table.zero = zero;
  table.setCount = sets.sets.size();
  table.zoneCount = table.setCount > 0 ? (sets.sets[1].*readings).size() : 0;
  for (int z = 1; z <= table.zoneCount; ++z) {
    for (int s = 1; s <= table.setCount; ++s) table.values.push_back((sets.sets[s].*readings)[z]);
  }
  return table;
}

}  // namespace

std::vector<SetFigures> PrintReadingSets(const ReductionState& measurement,
                                         const ReadingSets& sets) {
  if (sets.sets.size() < 2) return {};
  std::vector<SetFigures> figures;
  for (int s = 1; s <= sets.sets.size(); ++s) {
    const ReadingSet& set = sets.sets[s];
    ReductionState alone = MeasurementOf(measurement);
    alone.capX = set.capX;
    alone.capY = set.capY;
    SetFigures f;
    f.label = set.label;
    if (TryReduceAndEvaluate(alone).ok()) {
      f.reduced = true;
      f.focalLength = alone.focalLength;
      f.conicB = alone.conicB;
      f.peakToValley = alone.peakToValley;
      f.rmsDeviation = alone.rmsDeviation;
      f.strehlRatio = alone.strehlRatio;
    }
    figures.push_back(f);
  }
  for (const std::string& line : SetSummaryLines(figures)) ConsoleWriteLine(line);
  return figures;
}

ReadingTable AxialTable(const ReadingSets& sets) {
  return Table(sets, &ReadingSet::capX,
               sets.relative ? ReadingZero::relative : ReadingZero::absolute);
}

// Lateral readings are distances from the axis in every set: absolute even
// where the axial readings have a zero of their own.
ReadingTable LateralTable(const ReadingSets& sets) {
  return Table(sets, &ReadingSet::capY, ReadingZero::absolute);
}

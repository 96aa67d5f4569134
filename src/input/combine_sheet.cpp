// Combining the reading sets of a sheet zone by zone.
#include "input/combine_sheet.h"

#include <string>

namespace {

ExtReal MeanOf(const RealArray1& values) {
  ExtReal sum = 0.0L;
  for (int i = 1; i <= values.last(); ++i) sum += values[i];
  return sum / ExtReal(values.size());
}

ExtReal MeanOf(ConstRealView1 values) {
  ExtReal sum = 0.0L;
  for (int i = 1; i <= values.last(); ++i) sum += values[i];
  return sum / ExtReal(values.size());
}

// A set's axial readings on a scale that grows away from the mirror, with the
// set's own mean removed when the readings are relative.
RealArray1 AlignedAxial(const MeasurementSheet& sheet, const SheetSet& set) {
  RealArray1 a = set.axial;
  if (!sheet.relative) return a;
  if (sheet.decreasing) {
    for (int z = 1; z <= a.last(); ++z) a[z] = -a[z];
  }
  const ExtReal zero = MeanOf(a);
  for (int z = 1; z <= a.last(); ++z) a[z] = a[z] - zero;
  return a;
}

// The mean over the sets, zone by zone.
RealArray1 MeanOverSets(const IndexedArray<RealArray1, 1>& rows, int zones) {
  RealArray1 mean(zones, 0.0L);
  for (int z = 1; z <= zones; ++z) {
    ExtReal sum = 0.0L;
    for (int s = 1; s <= rows.last(); ++s) sum += rows[s][z];
    mean[z] = sum / ExtReal(rows.size());
  }
  return mean;
}

}  // namespace

ReadingSets CombineSheet(const MeasurementSheet& sheet, ConstRealView1 expectedAxial,
                         ReductionState& state) {
  const int zones = sheet.zoneCount();
  const bool caustic = sheet.testKind == TestKind::caustic;
  const ExtReal place = sheet.relative ? MeanOf(expectedAxial) : 0.0L;

  IndexedArray<RealArray1, 1> axial;
  IndexedArray<RealArray1, 1> lateral;
  ReadingSets result;
  result.relative = sheet.relative;
  result.repeatability = sheet.repeatability;
  result.targetConic = sheet.targetConic;
  result.maskEdges = sheet.edges;
  result.units = sheet.unit == 1.0L ? "mm" : "in";
  result.unitMm = sheet.unit;
  result.roc = sheet.roc;
  result.rocUncertainty = sheet.rocUncertainty;
  if (!sheet.edges.empty()) {
    static const char* const kRules[] = {"carlin", "mean", "rms"};
    result.zoneRadiusRule = kRules[int(sheet.zoneRadiusRule)];
  }
  for (int s = 1; s <= sheet.setCount(); ++s) {
    std::vector<ExtReal> written;
    for (int z = 1; z <= zones; ++z) written.push_back(sheet.sets[s].axial[z] / sheet.unit);
    result.readingsAsWritten.push_back(written);
  }
  for (int s = 1; s <= sheet.setCount(); ++s) {
    const SheetSet& set = sheet.sets[s];
    axial.push_back(AlignedAxial(sheet, set));
    lateral.push_back(caustic ? set.lateral : RealArray1(zones, 0.0L));
    ReadingSet alone;
    alone.label = set.label;
    alone.capX = axial[s];
    if (sheet.relative) {
      for (int z = 1; z <= zones; ++z) alone.capX[z] = alone.capX[z] + place;
    }
    alone.capY = lateral[s];
    result.sets.push_back(alone);
  }

  RealArray1 capX = MeanOverSets(axial, zones);
  if (sheet.relative) {
    const ExtReal rowMean = MeanOf(capX);
    for (int z = 1; z <= zones; ++z) capX[z] = (capX[z] - rowMean) + place;
  }

  state.title = sheet.title;
  state.summaryLines[1] = sheet.title;
  state.testKind = sheet.testKind;
  state.sourceDistance = sheet.sourceDistance;
  state.sourceMode = sheet.sourceMode;
  state.outerRadius = sheet.outerRadius;
  state.innerRadius = sheet.innerRadius;
  state.zoneCount = std::int16_t(zones);
  state.zoneRadius = sheet.zoneRadius;
  state.capX = capX;
  state.capY = MeanOverSets(lateral, zones);
  const std::string mode =
      state.sourceMode == SourceMode::moving ? "Moving-source " : "Fixed-source ";
  state.summaryLines[2] = mode + std::string(TestName(state.testKind));
  return result;
}

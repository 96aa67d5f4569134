// Combining the reading sets of a sheet zone by zone.
#include "input/combine_sheet.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

ExtReal MeanOf(ConstRealView1 values) {
  ExtReal sum = 0.0L;
  for (int i = 1; i <= values.last(); ++i) sum += values[i];
  return sum / ExtReal(values.size());
}

bool Missed(const SheetSet& set, int z) {
  return std::find(set.missedZones.begin(), set.missedZones.end(), z) != set.missedZones.end();
}

// The zones that every set reads.
std::vector<int> CommonZones(const MeasurementSheet& sheet) {
  std::vector<int> common;
  for (int z = 1; z <= sheet.zoneCount(); ++z) {
    bool everywhere = true;
    for (int s = 1; s <= sheet.setCount(); ++s)
      everywhere = everywhere && !Missed(sheet.sets[s], z);
    if (everywhere) common.push_back(z);
  }
  return common;
}

// A set's axial readings on a scale that grows away from the mirror, with the
// set's own zero removed when the readings are relative: its mean over the
// zones that every set reads, so that a zone left out of one set does not
// move that set against the others.
RealArray1 AlignedAxial(const MeasurementSheet& sheet, const SheetSet& set,
                        const std::vector<int>& common, ExtReal& zero) {
  RealArray1 a = set.axial;
  zero = 0.0L;
  if (!sheet.relative) return a;
  if (sheet.decreasing) {
    for (int z = 1; z <= a.last(); ++z) a[z] = -a[z];
  }
  if (int(common.size()) == a.size()) {
    zero = MeanOf(a);
  } else {
    ExtReal sum = 0.0L;
    for (int z : common) sum += a[z];
    zero = sum / ExtReal(common.size());
  }
  for (int z = 1; z <= a.last(); ++z) a[z] = a[z] - zero;
  return a;
}

// The mean over the sets that read the zone, zone by zone.
RealArray1 MeanOverSets(const IndexedArray<RealArray1, 1>& rows, const MeasurementSheet& sheet,
                        int zones) {
  RealArray1 mean(zones, 0.0L);
  for (int z = 1; z <= zones; ++z) {
    ExtReal sum = 0.0L;
    int count = 0;
    for (int s = 1; s <= rows.last(); ++s) {
      if (Missed(sheet.sets[s], z)) continue;
      sum += rows[s][z];
      ++count;
    }
    mean[z] = sum / ExtReal(count);
  }
  return mean;
}

}  // namespace

ReadingSets CombineSheet(const MeasurementSheet& sheet, ConstRealView1 expectedAxial,
                         ReductionState& state) {
  const int zones = sheet.zoneCount();
  const bool caustic = sheet.testKind == TestKind::caustic;
  const ExtReal place = sheet.relative ? MeanOf(expectedAxial) : 0.0L;

  const std::vector<int> common = CommonZones(sheet);
  IndexedArray<RealArray1, 1> axial;
  IndexedArray<RealArray1, 1> lateral;
  ReadingSets result;
  result.relative = sheet.relative;
  result.sharedZero = sheet.sharedZero;
  result.sharedZeroGiven = sheet.sharedZeroGiven;
  result.repeatability = sheet.repeatability;
  result.targetConic = sheet.targetConic;
  result.slitWidth = sheet.slitWidth;
  result.knifeFromRight = sheet.knifeFromRight;
  result.gratingLpi = sheet.gratingLpi;
  result.maskEdges = sheet.edges;
  result.units = sheet.unit == 1.0L ? "mm" : "in";
  result.unitMm = sheet.unit;
  result.roc = sheet.roc;
  result.rocUncertainty = sheet.rocUncertainty;
  if (!sheet.edges.empty()) {
    result.zoneRadiusRule = std::string(kZoneRadiusRuleNames[std::size_t(sheet.zoneRadiusRule)]);
  }
  for (int s = 1; s <= sheet.setCount(); ++s) {
    std::vector<ExtReal> written;
    for (int z = 1; z <= zones; ++z) written.push_back(sheet.sets[s].axial[z] / sheet.unit);
    result.readingsAsWritten.push_back(written);
  }
  std::vector<ExtReal> zeros;
  for (int s = 1; s <= sheet.setCount(); ++s) {
    const SheetSet& set = sheet.sets[s];
    zeros.push_back(0.0L);
    axial.push_back(AlignedAxial(sheet, set, common, zeros.back()));
    lateral.push_back(caustic ? set.lateral : RealArray1(zones, 0.0L));
  }

  const RealArray1 meanX = MeanOverSets(axial, sheet, zones);
  RealArray1 capX = meanX;
  if (sheet.relative) {
    const ExtReal rowMean = MeanOf(capX);
    for (int z = 1; z <= zones; ++z) capX[z] = (capX[z] - rowMean) + place;
  }
  const RealArray1 meanY = MeanOverSets(lateral, sheet, zones);

  for (int s = 1; s <= sheet.setCount(); ++s) {
    const SheetSet& set = sheet.sets[s];
    ReadingSet alone;
    alone.label = set.label;
    alone.capX = axial[s];
    alone.capY = lateral[s];
    alone.missedZones = set.missedZones;
    alone.angleDegrees = set.angle;
    alone.zeroOffset = sheet.relative ? zeros[std::size_t(s - 1)] - place : 0.0L;
    // A set alone is reduced over every zone: where it has no reading it
    // takes the mean of the sets that have one.
    for (int z : set.missedZones) {
      alone.capX[z] = meanX[z];
      alone.capY[z] = meanY[z];
    }
    if (sheet.relative) {
      for (int z = 1; z <= zones; ++z) alone.capX[z] = alone.capX[z] + place;
    }
    result.sets.push_back(alone);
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
  state.capY = meanY;
  const std::string mode =
      state.sourceMode == SourceMode::moving ? "Moving-source " : "Fixed-source ";
  state.summaryLines[2] = mode + std::string(TestName(state.testKind));
  return result;
}

// The reading sets of a measurement, zone by zone: every pass (or diameter) that
// the mirror maker read, kept apart so that their scatter can be judged and each
// can be reduced alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// One reading set: the readings of every zone in millimetres, in the frame of
// the reduction (axial distances from the surface at the inner radius), exactly
// as a reduction of this set alone takes them as capX and capY.
struct ReadingSet {
  std::string label;  // as the sheet names the set, or "set N"
  RealArray1 capX;    // [1..zoneCount] axial readings
  RealArray1 capY;    // [1..zoneCount] lateral readings (caustic test), else 0
  // Zones (from 1) the set has no reading of; capX and capY there are the
  // other sets' mean, for reducing the set alone.
  std::vector<int> missedZones;
  // The diameter the set was read along (degrees), when the sheet names them.
  std::optional<ExtReal> angleDegrees;
  // What turns capX back into the reading on the micrometer's own zero (the
  // direction made to grow away from the mirror): capX + zeroOffset. 0 for
  // absolute readings; for relative ones the set's own mean that was removed,
  // less the place given by the radius of curvature.
  ExtReal zeroOffset = 0.0L;
};

// Every set of one measurement over the same zones (the zone radii are those of
// the reduction record). Written by the sheet conversion; read by the per-set
// reductions and the statistics of the scatter.
struct ReadingSets {
  // True when each set was read from its own zero (a micrometer's), so a set
  // carries an unknown offset of its own that was removed before placing it;
  // false for absolute readings, which carry none.
  bool relative = false;
  // The sheet says every set was read from one micrometer zero (shared_zero),
  // and whether it says so either way.
  bool sharedZero = false;
  bool sharedZeroGiven = false;
  // The standard deviation of one reading in mm as the sheet states it (only a
  // sheet with one set may), or 0 when none is stated.
  ExtReal repeatability = 0.0L;
  // The conic constant of the surface the sheet asks the mirror to be judged
  // against besides the paraboloid (its target_conic), when it names one.
  std::optional<ExtReal> targetConic;
  // The tester's stand as the sheet describes it, for the pictures: the
  // source's width (slit_width, mm), the knife coming in from the right
  // (knife_side), the Ronchi grating's lines per inch (grating_lpi).
  std::optional<ExtReal> slitWidth;
  bool knifeFromRight = false;
  std::optional<ExtReal> gratingLpi;
  // The mask edges in mm as the sheet gives them; empty where it gives radii.
  // The figures to quote cover the glass between the first and the last.
  std::vector<ExtReal> maskEdges;
  // The sheet as its maker wrote it, for the exports: its units ("mm" or
  // "in"), the tape's roc (mm, 0 when not given), the rule of the zone radii
  // from the edges ("" for radii), and each set's axial readings in the
  // sheet's own unit, zero and direction. Empty for a classic file.
  std::string units;
  ExtReal unitMm = 1.0L;  // mm per unit of the sheet
  ExtReal roc = 0.0L;
  ExtReal rocUncertainty = 0.0L;  // mm, 0 when not given
  std::string zoneRadiusRule;
  std::vector<std::vector<ExtReal>> readingsAsWritten;
  IndexedArray<ReadingSet, 1> sets;  // [1..setCount], in the order of the sheet
};

// The commonest slips of a test set-up, told from the readings before they
// are reduced: a source declared moving that stood fixed, or the reverse (the
// correction looks halved or doubled); a micrometer whose numbers run the
// other way; readings or a radius in another unit than the rest.
#pragma once

#include <optional>
#include <string>

#include "driver/plausibility.h"
#include "input/measurement_reader.h"
#include "input/measurement_sheet.h"
#include "model/reading_sets.h"
#include "model/reduction_state.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// What the remark must know of where the readings came from, to name the key
// or line and the fix.
struct ReadingsOrigin {
  bool sheet = false;       // a measurement sheet (keys), else a classic file (lines)
  bool relative = false;    // sheet readings from a micrometer's zero
  bool decreasing = false;  // the sheet's scale grows towards the mirror
  bool inches = false;      // the sheet's lengths are inches
  int sourceLine = 0;       // the source line or key
  int readingsLine = 0;     // the first set's axial readings (sheet), or 0
};

// The readings capX[1..zoneCount] of one set (in the frame of the reduction:
// distances from the surface growing away from it) against the exact readings
// that the target conic of vertex radius `radius` (mm) and constant
// targetConic gives at the zone radii of `setup` (ExpectedReadings), in the
// declared source set-up and in the other one (a moving source for a fixed
// one; a fixed source at `radius` for a moving one). Only the changes from
// zone to zone count. Silent (nullopt) when the readings are within a quarter
// of the declared ones' spread of them, or when the target's readings spread
// by less than 0.02 mm (a sphere read at its centre of curvature, or zones too
// close together to tell). Otherwise one warning, with the factors found:
//  - about a thousand times (250 to 4000) the declared readings: thousandths
//    of an inch, or micrometres;
//  - about 25.4 times (10 to 60): millimetres in an inch sheet;
//  - more than 6 times otherwise: a unit of another size;
//  - the other source mode's readings within 15 % (times 1, or times -1 with
//    a reversed scale) where the declared ones miss by more than twice that:
//    the source mode, and the direction when reversed;
//  - the declared readings reversed within 25 %: the direction of the scale.
// Reads testKind, sourceMode, sourceDistance and zoneRadius of setup.
std::optional<PlausibilityWarning> CheckReadingSlips(const ReductionState& setup,
                                                     ConstRealView1 capX, ExtReal radius,
                                                     ExtReal targetConic,
                                                     const ReadingsOrigin& origin);

// The radius of curvature (mm) that absolute readings capX show themselves:
// their mean less the mean by which a paraboloid's readings at the zones of
// `setup` lie beyond its vertex radius. 0 when the readings' mean is not
// above 0.
ExtReal OwnRadiusOfCurvature(const ReductionState& setup, ConstRealView1 capX);

// The one slip of a measurement to say before its reduction, or nullopt: for
// a sheet (sheet not null) CheckSheetUnits first, then CheckReadingSlips of
// its first set, whose radius is the sheet's roc for relative readings and
// otherwise the readings' own (OwnRadiusOfCurvature); for a classic file
// CheckReadingSlips of its readings at their own radius. targetConic is the
// conic the run judges the mirror against (the paraboloid's -1 by default).
// Reads the input group of state.
std::optional<PlausibilityWarning> FindSlip(const ReductionState& state, const ReadingSets& sets,
                                            const MeasurementSheet* sheet,
                                            const MeasurementLines& lines, ExtReal targetConic);

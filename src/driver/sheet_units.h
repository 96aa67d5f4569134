// Lengths of a measurement sheet that make sense only otherwise than written:
// a sheet in inches without `units`, a radius of curvature in millimetres in a
// sheet in inches or the reverse, micrometer readings given as distances, a
// radius the readings themselves deny.
#pragma once

#include <optional>

#include "driver/plausibility.h"
#include "input/measurement_sheet.h"
#include "numerics/ext_real.h"

// Telescope mirrors start at about 50 mm (2 in); a sheet in inches read as mm
// makes one of a few mm.
inline constexpr ExtReal kSmallestMirrorMm = 30.0L;
// No telescope mirror is faster than f/1 (plausibility.h) or slower than this.
inline constexpr ExtReal kSlowestFocalRatio = 30.0L;

// One warning on the line of the key to blame, or nullopt. In this order:
//  - no `units` and a diameter below kSmallestMirrorMm: the sheet is likely
//    in inches;
//  - a roc that makes the mirror faster than f/1 or slower than
//    kSlowestFocalRatio where the same number in the other unit makes it a
//    telescope mirror between them: roc in the other unit;
//  - absolute readings whose smallest (smallestReading, mm, of the first
//    set) is below the mirror's diameter, which no distance from a telescope
//    mirror is (plausibility.h): micrometer readings, which are relative;
//  - absolute readings whose own radius of curvature (ownRadius, mm; 0 when
//    unknown) differs from roc by more than 5 %: the one or the other is not
//    of this mirror.
std::optional<PlausibilityWarning> CheckSheetUnits(const MeasurementSheet& sheet, ExtReal ownRadius,
                                                   ExtReal smallestReading);

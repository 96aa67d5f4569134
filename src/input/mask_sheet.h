// A sheet that describes a mirror and its test before any reading is taken:
// what a Couder mask and the sheet to fill in at the stand are designed from.
#pragma once

#include <optional>

#include "input/measurement_sheet.h"
#include "model/optical_units.h"
#include "numerics/ext_real.h"

// How the two openings of a zone are cut: the part of the annulus within
// +-alpha of the diameter across the knife-edge, or the part between two
// chords parallel to it, |y| <= H.
enum class OpeningStyle : unsigned char { sector, chord };

// The paper a mask larger than one page is tiled on.
enum class PaperSize : unsigned char { a4, letter };

struct MaskSheet {
  // The mirror and the test as a measurement sheet holds them (lengths in mm):
  // title, testKind, sourceMode, sourceDistance, outerRadius, innerRadius,
  // roc (from roc, or twice focal_length), decreasing (scale) and
  // targetConic; no zones and no sets.
  MeasurementSheet mirror;
  bool titleGiven = false;        // title from the sheet; else one is made from the mirror
  bool inches = false;            // units = "in": the sheet's lengths in inches
  bool sourceFixedAtRoc = false;  // source = "fixed" rather than a distance
  ZoneRadiusRule rule = ZoneRadiusRule::carlin;
  std::optional<int> zones;  // zones = N; none: the count from diffraction
  bool oddCount = false;     // zones = "odd": that count made odd
  bool centralZone = true;   // central_zone = false: the innermost zone stays covered
  OpeningStyle style = OpeningStyle::sector;
  ExtReal sectorHalfAngle = 30.0L;  // degrees, sector style
  ExtReal chordHalfHeight = 0.0L;   // mm, chord style; 0: a fifth of the mirror's radius
  ExtReal bevel = 0.0L;             // mm: the outline's radius beyond the optical edge
  PaperSize paper = PaperSize::a4;
  std::optional<ExtReal> micrometerZero;  // in the sheet's units: the micrometer at zone 1

  ExtReal unit() const { return inches ? kMmPerInch : 1.0L; }  // mm per unit of the sheet
};

// A measurement sheet as the mirror maker wrote it, checked and converted to
// millimetres: the mirror, the test set-up, the zones and every reading set, before
// the sets are combined into the readings of one reduction.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/session_log.h"
#include "model/test_kind.h"
#include "numerics/ext_real.h"
#include "numerics/indexed_array.h"

// How an effective zone radius is taken from the two edges r1 < r2 of a
// Couder-mask aperture (zone_radius.h gives the formulas).
enum class ZoneRadiusRule : unsigned char { carlin, mean, rms };

// The rules as a sheet names them, in the order of the enum.
inline constexpr std::array<std::string_view, 3> kZoneRadiusRuleNames = {"carlin", "mean", "rms"};

// One set as written: readings in mm, in the sheet's own zero and direction.
struct SheetSet {
  std::string label;   // the sheet's label, or "set N" when it gives none
  RealArray1 axial;    // [1..zoneCount]
  RealArray1 lateral;  // [1..zoneCount] for the caustic test, else empty
  int axialLine = 0;   // where the sheet gives the axial readings
  // Zones (from 1, increasing) whose reading this set leaves out (`nan` or
  // ""); their axial and lateral values are 0 and are never read.
  std::vector<int> missedZones;
  // The diameter the set was read along, degrees in [0, 360); none when the
  // sheet names no diameters (then no set gives one).
  std::optional<ExtReal> angle;
};

// A remark about how the sheet was taken that leaves the run going: its line
// (from 1; 0 for the sheet as a whole), the key and what was done.
struct SheetNote {
  int line = 0;
  std::string text;  // "KEY: what"
};

struct MeasurementSheet {
  std::string title;  // at most kMaxTextLength characters, one line
  TestKind testKind = TestKind::foucault;
  SourceMode sourceMode = SourceMode::moving;
  ExtReal sourceDistance = 0.0L;       // mm; 0 for a moving source
  ExtReal outerRadius = 0.0L;          // half the diameter, mm
  ExtReal innerRadius = 0.0L;          // half the hole's diameter, mm
  ExtReal roc = 0.0L;                  // tape-measured radius of curvature, mm; 0 when not given
  bool relative = false;               // readings from an arbitrary zero
  bool decreasing = false;             // the scale grows towards the mirror (relative only)
  RealArray1 zoneRadius;               // [1..zoneCount] effective radii, mm, increasing
  ExtReal repeatability = 0.0L;        // mm; 0 when not given
  std::optional<ExtReal> targetConic;  // target_conic: the conic the mirror is judged against
  std::optional<ExtReal> slitWidth;    // slit_width: the source's width, mm
  bool knifeFromRight = false;         // knife_side = "right"
  std::optional<ExtReal> gratingLpi;   // grating_lpi: the Ronchi grating's lines per inch
  IndexedArray<SheetSet, 1> sets;      // [1..setCount]
  SessionLog session;                  // date, notes, work, minutes
  // shared_zero: every set was read from one micrometer zero, so that the
  // offsets between the sets are measured (and show astigmatism).
  bool sharedZero = false;
  bool sharedZeroGiven = false;

  // The sheet's own terms: its mask edges in mm (empty where radii are
  // given), the rule that took the zone radii from them, and mm per unit of
  // the sheet (25.4 for inches).
  std::vector<ExtReal> edges;
  ZoneRadiusRule zoneRadiusRule = ZoneRadiusRule::carlin;
  ExtReal unit = 1.0L;
  ExtReal rocUncertainty = 0.0L;  // of the roc, mm; 0 when not given

  // Where the sheet gives them, for remarks about the measurement after it is
  // read (lines from 1).
  int diameterLine = 0;
  int sourceLine = 0;
  int rocLine = 0;                // 0 when the sheet gives no roc
  bool unitsGiven = false;        // the sheet says its units, rather than taking mm by default
  bool inches = false;            // its lengths were written in inches
  std::vector<SheetNote> notes;   // what the reader took otherwise than written, in line order
  IndexedArray<int, 1> zoneLine;  // [1..zoneCount]: the line of the zone's radius or outer edge

  int zoneCount() const { return zoneRadius.size(); }
  int setCount() const { return sets.size(); }
};

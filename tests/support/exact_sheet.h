// Measurement sheets of known mirrors: readings from the exact ray geometry of
// tests/support/exact_mirror.h, written the way a mirror maker writes them (in
// inches, from a micrometer's own zero, at Couder-mask edges, in several sets).
#pragma once

#include <string>
#include <vector>

#include "support/exact_mirror.h"

// One reading set: the mirror as this pass (or this diameter) sees it.
struct ExactSet {
  std::string label;    // "" writes no label
  MirrorShape mirror;   // its profile; outerRadius and innerRadius come from the sheet
  ExtReal zero = 0.0L;  // mm: where the micrometer reads 0, on the axis (relative readings)
  std::vector<ExtReal> scatter;  // mm added to each zone's reading (empty: none)
};

struct ExactSheet {
  std::string title = "exact mirror";
  bool inches = false;
  ExtReal diameter = 0.0L;  // mm
  ExtReal hole = 0.0L;      // mm, 0 for none (not written)
  TestKind kind = TestKind::foucault;
  // "moving", "fixed" (the source at roc), or "" for a fixed source at
  // sourceDistance, written as a number.
  std::string source = "moving";
  ExtReal sourceDistance = 0.0L;  // mm, read only for source ""
  ExtReal roc = 0.0L;             // mm, the tape-measured radius; 0 writes none
  bool relative = false;
  bool decreasing = false;       // relative readings only
  std::vector<ExtReal> radii;    // mm; either radii or edges
  std::vector<ExtReal> edges;    // mm
  std::string zoneRadius;        // "carlin", "mean", "rms" or "" (not written: Carlin)
  ExtReal repeatability = 0.0L;  // mm; 0 writes none
  std::vector<ExactSet> sets;
  std::vector<ExtReal> angles;  // degrees: the diameter each set was read along; empty writes none
  int decimals = 6;             // of each reading, in the sheet's units
};

// The zone radii (mm) that the sheet's radii or edges stand for, as its reader
// must take them: from the lengths as written (rounded to at most 6 decimals of
// the sheet's unit, inches as 25.4 times that decimal, rounded once), the edges by the rule (mean
// (r1 + r2)/2, rms sqrt((r1^2 + r2^2)/2), Carlin their average).
std::vector<ExtReal> ExactSheetZones(const ExactSheet& sheet);

// The complete TOML text of the sheet. Each reading is the exact reading of the
// set's mirror at the zone radius (ExactSheetZones) plus its scatter, in the
// frame of the sheet (z = 0 at the surface at the hole's rim as written); for
// relative readings taken from the set's zero, negated for a decreasing scale;
// then divided by 25.4 for inches and rounded to `decimals`.
std::string ExactSheetText(const ExactSheet& sheet);

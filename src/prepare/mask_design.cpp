// Zone count, equal-area edges, effective radii and expected readings of a
// Couder mask.
#include "prepare/mask_design.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "input/sheet_error.h"
#include "input/zone_radius.h"
#include "model/capacities.h"
#include "model/reduction_state.h"
#include "optics/conic_profile_fit.h"
#include "optics/expected_readings.h"
#include "runtime/diagnostics.h"
#include "runtime/fp_traps.h"

namespace {

[[noreturn]] void Fault(const std::string& path, int line, const std::string& text) {
  throw SheetError(Diagnostics(path, nullptr).Format(Severity::error, line, text));
}

// The number as the sheet writes it with `decimals` decimals, read back as the
// sheet reader reads it: the design goes on from the edges as written.
ExtReal AsWritten(ExtReal x, int decimals) {
  // Rounding happens in the text: 50.00004 at 4 decimals becomes "50.0000" and comes back as 50.
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, x);
  // Stays in scope until strtold has returned, so the conversion runs with the traps masked.
  MaskedFloatingPointTraps masked;
  return std::strtold(text, nullptr);
}

// "203.2", "8": a length of the sheet for the made-up title.
std::string Trimmed(ExtReal x, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, x);
  std::string s = text;
  // Zeros are stripped only after a decimal point; with 0 decimals "200" would otherwise shrink to
  // "2".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    // "8.000" has become "8." by now, so the bare point goes too.
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

std::string MadeTitle(const MaskSheet& sheet) {
  const ExtReal diameter = 2.0L * sheet.mirror.outerRadius;
  // The focal length is half of roc, hence the 2: a 101.6 mm radius with roc 2438.4 gives 2438.4 /
  // 406.4 = 6, titled "203.2 mm f/6 mirror".
  const ExtReal ratio = sheet.mirror.roc / (2.0L * diameter);
  return Trimmed(diameter / sheet.unit(), 3) + (sheet.inches ? " in" : " mm") + " f/" +
         Trimmed(ratio, 1) + " mirror";
}

// The target conic in the frame of a reduction: z = 0 at the hole's rim.
ConicProfile TargetProfile(const MaskSheet& sheet, const std::string& path) {
  ConicProfile conic;
  conic.vertexRadius = sheet.mirror.roc;
  conic.conicConstant = sheet.mirror.targetConic.value_or(-1.0L);
  // Checked before the conic is evaluated, so the radii used later lie on a profile that reaches
  // the edge.
  if (!ConicReaches(conic, sheet.mirror.outerRadius)) {
    Fault(path, 0,
          "target_conic: this conic ends inside the mirror (its meridian turns before the edge)");
  }
  conic.heightOffset = -ConicAt(conic, sheet.mirror.innerRadius).z;
  return conic;
}

// Needs at least one opening with its radius set, and the final design.sheet. Readings stay in mm;
// only the micrometer number is converted to the sheet's units.
void FillReadings(MaskDesign& design, const std::string& path) {
  const MaskSheet& sheet = design.sheet;
  ReductionState setUp;
  setUp.testKind = sheet.mirror.testKind;
  setUp.sourceMode = sheet.mirror.sourceMode;
  setUp.sourceDistance = sheet.mirror.sourceDistance;
  const ConicProfile conic = TargetProfile(sheet, path);
  // Subtracted from each capX below, so zone 1 reads 0 and its micrometer number equals the zero
  // setting.
  const ExtReal first = ExpectedReadings(setUp, conic, design.openings.front().radius).capX;
  const ExtReal zero = sheet.micrometerZero.value_or(0.0L);
  for (MaskOpening& o : design.openings) {
    const ExpectedReading expected = ExpectedReadings(setUp, conic, o.radius);
    o.reading = expected.capX - first;
    o.lateral = expected.capY;
    const ExtReal travel = o.reading / sheet.unit();
    // With zero at 10 and a travel of 0.5 the number is 9.5 on a decreasing scale, else 10.5.
    o.micrometer = sheet.mirror.decreasing ? zero - travel : zero + travel;
  }
}

void CheckChords(const MaskDesign& design, const std::string& path) {
  if (design.sheet.style != OpeningStyle::chord) return;
  for (const MaskOpening& o : design.openings) {
    // An opening that starts at the centre has no inner edge to clear and is skipped; a half
    // height equal to r1 is refused.
    if (o.r1 > 0.0L && !(design.chordHalfHeight < o.r1)) {
      Fault(path, 0,
            "chord_height: the openings between chords need a half height below the inner edge "
            "of every opening (" +
                Trimmed(o.r1 / design.sheet.unit(), design.edgeDecimals) + " for zone " +
                std::to_string(o.number) + ")");
    }
  }
}

// A fifth of the mirror's radius, or less where an opening begins nearer the
// centre than that: the chords must pass inside every inner edge.
ExtReal DefaultChord(const MaskDesign& design) {
  // For a radius of 100 this is 20; an inner edge at 20 lowers it to 16. The factor 0.8 keeps the
  // result strictly below each inner edge, as CheckChords demands.
  ExtReal h = design.sheet.mirror.outerRadius / 5.0L;
  for (const MaskOpening& o : design.openings) {
    if (o.r1 > 0.0L) h = std::min(h, 0.8L * o.r1);
  }
  return h;
}

}  // namespace

ExtReal ZoneCountForSpread(ExtReal a, ExtReal r0, ExtReal roc, ExtReal q) {
  const ExtReal area = a * a - r0 * r0;
  // Follows from N = area / (2 C) with C = sqrt(q lambda R^3 / 2); a q four times as large halves
  // the count.
  return area / std::sqrt(2.0L * q * kWavelengthMm * roc * roc * roc);
}

int DefaultZoneCount(ExtReal a, ExtReal r0, ExtReal roc, bool odd, bool centralZone) {
  const ExtReal n = ZoneCountForSpread(a, r0, roc, kZoneSpreadToBlur);
  // Capped while still a real number, so a huge count cannot overflow the conversion to int.
  const ExtReal capped = std::min(n, ExtReal(kMaxZones));
  // In the odd case 5.9 gives 2 * 2 + 1 = 5 and 6.0 gives 7; otherwise 5.5 gives 6.
  int count = odd ? 2 * int(std::floor(capped * 0.5L)) + 1 : int(std::floor(capped + 0.5L));
  count = std::max(count, centralZone ? 2 : 3);
  // The minimum of 2 can replace an odd 1, which this lifts to 3.
  if (odd && count % 2 == 0) ++count;
  return std::min(count, odd ? kMaxZones - 1 : kMaxZones);
}

std::vector<ExtReal> EqualAreaEdges(ExtReal r0, ExtReal a, int n) {
  std::vector<ExtReal> edges;
  const ExtReal share = (a * a - r0 * r0) / ExtReal(n);
  edges.push_back(r0);
  // For r0 = 0, a = 100 and n = 4 the inner edges are 50, 70.71 and 86.60. Both end radii are
  // pushed as given, free of square-root rounding.
  for (int k = 1; k < n; ++k) edges.push_back(std::sqrt(r0 * r0 + ExtReal(k) * share));
  edges.push_back(a);
  return edges;
}

MaskDesign DesignMask(const MaskSheet& sheet, const std::string& path) {
  MaskDesign design;
  design.sheet = sheet;
  if (!sheet.titleGiven) design.sheet.mirror.title = MadeTitle(sheet);
  design.edgeDecimals = sheet.inches ? 6 : 4;
  design.readingDecimals = sheet.inches ? 5 : 4;
  const ExtReal a = sheet.mirror.outerRadius;
  const ExtReal r0 = sheet.mirror.innerRadius;
  // A count given by the sheet wins, though the default is computed either way.
  design.designedZones = sheet.zones.value_or(
      DefaultZoneCount(a, r0, sheet.mirror.roc, sheet.oddCount, sheet.centralZone));
  if (!sheet.centralZone && design.designedZones < 3) {
    Fault(path, 0, "zones: with central_zone = false at least 3 zones are needed, 2 to read");
  }
  const ExtReal unit = sheet.unit();
  const std::vector<ExtReal> exact = EqualAreaEdges(r0, a, design.designedZones);
  // Leaving out the first edge keeps the central zone covered: 5 designed zones then give 5 edges
  // and 4 openings.
  const std::size_t from = sheet.centralZone ? 0 : 1;
  for (std::size_t k = from; k < exact.size(); ++k) {
    design.edges.push_back(AsWritten(exact[k] / unit, design.edgeDecimals) * unit);
  }
  // The edge as written may round past the mirror's own, which the sheet
  // would refuse: it is then written one step of its last decimal inside.
  if (design.edges.back() > a) {
    // Rounding adds at most half a step, so one step less lies inside: a = 76.20006 mm is written
    // 76.2001, then becomes 76.2000.
    const ExtReal step = std::pow(10.0L, -ExtReal(design.edgeDecimals));
    design.edges.back() = AsWritten(a / unit - step, design.edgeDecimals) * unit;
  }
  // Comes after the outer edge is final, because rounding or that step inwards can make
  // neighbouring edges meet.
  for (std::size_t k = 1; k < design.edges.size(); ++k) {
    if (!(design.edges[k] > design.edges[k - 1])) {
      Fault(path, 0,
            "zones: " + std::to_string(design.designedZones) +
                " zones are too narrow for this mirror at the 4 decimals the sheet writes");
    }
  }
  if (!sheet.centralZone) design.coveredCentre = design.edges.front();
  for (std::size_t k = 1; k < design.edges.size(); ++k) {
    MaskOpening o;
    o.number = int(k);
    o.r1 = design.edges[k - 1];
    o.r2 = design.edges[k];
    o.radius = ZoneRadius(o.r1, o.r2, sheet.rule);
    design.openings.push_back(o);
  }
  design.outline = a + sheet.bevel;
  // DefaultChord reads the inner edges, so the openings must exist by now; a half height of 0 in
  // the sheet selects the default.
  design.chordHalfHeight =
      sheet.chordHalfHeight > 0.0L ? sheet.chordHalfHeight : DefaultChord(design);
  CheckChords(design, path);
  FillReadings(design, path);
  return design;
}

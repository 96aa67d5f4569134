// The unit of a sheet's lengths, checked against what a telescope mirror can be.
#include "driver/sheet_units.h"

#include <cmath>
#include <string>

#include "model/optical_units.h"
#include "text/format_real.h"

namespace {

// A tape reads the radius of curvature to a few mm; readings that put it 5 %
// elsewhere are of another mirror, or in another unit.
constexpr ExtReal kRadiusAgreement = 0.05L;

// Both limits count as telescope mirrors. A NaN fails both comparisons and so gives false.
bool TelescopeFocalRatio(ExtReal f) { return f >= kFastestFocalRatio && f <= kSlowestFocalRatio; }

// A length in the sheet's own unit, as a message quotes it.
std::string InSheetUnit(const MeasurementSheet& sheet, ExtReal mm) {
  // The sheet holds its lengths in mm whatever unit it was written in, so a sheet in inches is
  // converted back to show the number its user typed.
  return FormatTrimmed(sheet.inches ? mm / kMmPerInch : mm, 4);
}

std::string UnitName(bool inches) { return inches ? "in" : "mm"; }
std::string UnitWord(bool inches) { return inches ? "inches" : "mm"; }

}  // namespace

// The tests run from the most basic fault to the subtlest and the first that applies returns, so
// one wrong unit does not set off several warnings. All comparisons are made in mm; the sheet's
// own unit matters only for the text and for the other reading of roc.
std::optional<PlausibilityWarning> CheckSheetUnits(const MeasurementSheet& sheet, ExtReal ownRadius,
                                                   ExtReal smallestReading) {
  const ExtReal diameter = 2.0L * sheet.outerRadius;
  // An 8 in mirror in a sheet without units is read as 8 mm and is caught here. A sheet that
  // states its unit passes, however small the mirror.
  if (!sheet.unitsGiven && diameter < kSmallestMirrorMm) {
    return PlausibilityWarning{
        sheet.diameterLine,
        "diameter: " + FormatTrimmed(diameter, 4) + " makes a mirror of " +
            FormatTrimmed(diameter, 4) +
            " mm, smaller than any telescope mirror, since the sheet gives no units and "
            "lengths are then in mm: if the sheet is in inches, write units = \"in\""};
  }
  // Every test below compares with roc or advises on it, so a sheet without a positive roc skips
  // them all, the one on the smallest reading included.
  if (sheet.roc > 0.0L) {
    const ExtReal f = sheet.roc / (2.0L * diameter);
    // The focal ratio if roc alone had been typed in the other unit. A sheet in inches with
    // diameter 6 and roc 1200 gives f/100; taking the 1200 as mm divides by 25.4 and gives f/3.9,
    // a plausible mirror, so the warning is made. Where neither ratio is plausible, roc's unit is
    // not blamed.
    const ExtReal otherF = sheet.inches ? f / kMmPerInch : f * kMmPerInch;
    if (!TelescopeFocalRatio(f) && TelescopeFocalRatio(otherF)) {
      const ExtReal written = sheet.inches ? sheet.roc / kMmPerInch : sheet.roc;
      // The number the user should type instead, in the sheet's unit: for that roc of 1200 in a
      // sheet in inches, 1200 / 25.4 = 47.24.
      const ExtReal meant = sheet.inches ? written / kMmPerInch : written * kMmPerInch;
      return PlausibilityWarning{
          sheet.rocLine, "roc: " + InSheetUnit(sheet, sheet.roc) + " " + UnitName(sheet.inches) +
                             " makes this " + InSheetUnit(sheet, diameter) + " " +
                             UnitName(sheet.inches) + " mirror f/" + FormatReal(f, 0, 1) +
                             ", which no telescope mirror is: was roc written in " +
                             UnitWord(!sheet.inches) + "? Write it in " + UnitWord(sheet.inches) +
                             " as every length of the sheet (" + FormatTrimmed(meant, 2) + " " +
                             UnitName(sheet.inches) + ", f/" + FormatReal(otherF, 0, 1) + ")"};
    }
    if (!sheet.relative && smallestReading < diameter) {
      return PlausibilityWarning{
          sheet.setCount() > 0 ? sheet.sets[1].axialLine : 0,
          "set[1].axial: reading " + InSheetUnit(sheet, smallestReading) + " " +
              UnitName(sheet.inches) +
              " is less than the mirror's diameter, so it is no "
              "distance from the mirror (readings = \"absolute\", the default): readings from "
              "a micrometer's zero are relative; write readings = \"relative\" with the "
              "tape's roc, which places them"};
    }
    // An ownRadius of 0 means unknown and skips the test. With roc 1600 the margin is 80 mm:
    // readings that show 1650 pass, those that show 1700 are warned about.
    if (!sheet.relative && ownRadius > 0.0L &&
        std::fabs(ownRadius - sheet.roc) > kRadiusAgreement * sheet.roc) {
      return PlausibilityWarning{
          sheet.rocLine, "roc: " + InSheetUnit(sheet, sheet.roc) + " " + UnitName(sheet.inches) +
                             " is not the radius of curvature the readings show, " +
                             InSheetUnit(sheet, ownRadius) + " " + UnitName(sheet.inches) +
                             " (absolute readings are distances from the mirror): check roc, "
                             "or write readings = \"relative\" for readings from a micrometer's "
                             "zero"};
    }
  }
  return std::nullopt;
}

// Sheets of known mirrors, read by ray geometry.
#include "support/exact_sheet.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr ExtReal kMmPerInch = 25.4L;

// Divisor that turns mm into the sheet's unit, used for lengths and readings alike.
ExtReal Unit(const ExactSheet& sheet) { return sheet.inches ? kMmPerInch : 1.0L; }

// A length in the sheet's unit as it is written, and the mm it stands for.
std::string LengthText(const ExactSheet& sheet, ExtReal mm) {
  return TrimmedText(mm / Unit(sheet));
}
// Inches as the reader converts them: 25.4 times the decimal as written,
// rounded once. The text has at most 6 decimals, so in millionths it is a
// whole number, and 254 times it ten-millionths of a mm.
ExtReal AsRead(const ExactSheet& sheet, ExtReal mm) {
  // Going through the text drops the digits the sheet does not show, so later geometry uses what a
  // reader sees. A 200 mm diameter in inches is written 7.874016, which becomes 7874016
  // millionths, then 2000000064e-7, so 200.0000064 mm and not 200.
  const ExtReal written = std::strtold(LengthText(sheet, mm).c_str(), nullptr);
  if (!sheet.inches) return written;
  // Rounding to the nearest integer removes the binary error of the parsed decimal, so the product
  // with 254 is exact and strtold does the one rounding.
  const long long millionths = std::llround(written * 1e6L);
  return std::strtold((std::to_string(millionths * 254) + "e-7").c_str(), nullptr);
}

std::string List(const ExactSheet& sheet, const std::vector<ExtReal>& mm) {
  std::string text = "[";
  for (std::size_t i = 0; i < mm.size(); ++i) {
    if (i > 0) text += ", ";
    text += LengthText(sheet, mm[i]);
  }
  return text + "]";
}

// Zero stands for a moving source in ExactReadings. A source at the roc or at a number is taken as
// written, so it matches the rounded text.
ExtReal SourceDistance(const ExactSheet& sheet) {
  if (sheet.source == "moving") return 0.0L;
  if (sheet.source == "fixed") return AsRead(sheet, sheet.roc);
  return AsRead(sheet, sheet.sourceDistance);
}

}  // namespace

// Radii win when both lists are filled. Otherwise n edges give n - 1 zones, and fewer than two
// give none. Edges 30 and 40 mm give 35 by the mean, 35.3553 by the rms and 35.1777 by the Carlin
// rule, which also serves an empty zoneRadius.
std::vector<ExtReal> ExactSheetZones(const ExactSheet& sheet) {
  std::vector<ExtReal> zones;
  if (!sheet.radii.empty()) {
    for (ExtReal r : sheet.radii) zones.push_back(AsRead(sheet, r));
    return zones;
  }
  for (std::size_t i = 1; i < sheet.edges.size(); ++i) {
    const ExtReal r1 = AsRead(sheet, sheet.edges[i - 1]);
    const ExtReal r2 = AsRead(sheet, sheet.edges[i]);
    const ExtReal mean = (r1 + r2) * 0.5L;
    const ExtReal rms = std::sqrt((r1 * r1 + r2 * r2) * 0.5L);
    if (sheet.zoneRadius == "mean") {
      zones.push_back(mean);
    } else if (sheet.zoneRadius == "rms") {
      zones.push_back(rms);
    } else {
      zones.push_back((mean + rms) * 0.5L);
    }
  }
  return zones;
}

std::string ExactSheetText(const ExactSheet& sheet) {
  static const char* const kTests[] = {"foucault", "caustic", "poorman"};
  std::string text;
  const auto key = [&text](const std::string& name, const std::string& value) {
    text += name + " = " + value + "\n";
  };
  const auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
  key("title", quoted(sheet.title));
  if (sheet.inches) key("units", quoted("in"));
  key("diameter", LengthText(sheet, sheet.diameter));
  if (sheet.hole > 0.0L) key("hole", LengthText(sheet, sheet.hole));
  // The order of kTests must match the numeric values of TestKind.
  key("test", quoted(kTests[int(sheet.kind)]));
  key("source",
      sheet.source.empty() ? LengthText(sheet, sheet.sourceDistance) : quoted(sheet.source));
  if (sheet.roc > 0.0L) key("roc", LengthText(sheet, sheet.roc));
  if (sheet.relative) key("readings", quoted("relative"));
  if (sheet.decreasing) key("scale", quoted("decreasing"));
  if (!sheet.radii.empty()) key("radii", List(sheet, sheet.radii));
  if (!sheet.edges.empty()) key("edges", List(sheet, sheet.edges));
  if (!sheet.zoneRadius.empty()) key("zone_radius", quoted(sheet.zoneRadius));
  if (sheet.repeatability > 0.0L) key("repeatability", LengthText(sheet, sheet.repeatability));

  // The sheet-wide keys are all written by now: in TOML, a key after a [[set]] header would belong
  // to that set.
  const std::vector<ExtReal> zones = ExactSheetZones(sheet);
  const ExtReal source = SourceDistance(sheet);
  const ExtReal unit = Unit(sheet);
  for (const ExactSet& set : sheet.sets) {
    MirrorShape mirror = set.mirror;
    // Both radii replace whatever the set's mirror holds. The inner one also fixes where z is 0,
    // so it comes from the hole as written.
    mirror.outerRadius = AsRead(sheet, sheet.diameter) * 0.5L;
    mirror.innerRadius = sheet.hole > 0.0L ? AsRead(sheet, sheet.hole) * 0.5L : 0.0L;
    std::string axial = "[";
    std::string lateral = "[";
    for (std::size_t z = 0; z < zones.size(); ++z) {
      const ZoneReading exact = ExactReadings(mirror, sheet.kind, source, zones[z]);
      // A scatter list shorter than the zones leaves the remaining readings exact.
      ExtReal x = exact.capX + (z < set.scatter.size() ? set.scatter[z] : 0.0L);
      // With the zero at 1000 mm, a reading at 1002.5 becomes 2.5, or -2.5 on a decreasing scale.
      // Lateral readings are not shifted.
      if (sheet.relative) x = sheet.decreasing ? set.zero - x : x - set.zero;
      if (z > 0) {
        axial += ", ";
        lateral += ", ";
      }
      axial += FixedText(x / unit, sheet.decimals);
      lateral += FixedText(exact.capY / unit, sheet.decimals);
    }
    text += "\n[[set]]\n";
    if (!set.label.empty()) key("label", quoted(set.label));
    // The index comes from the element's address, so the loop must bind set by reference.
    const std::size_t index = std::size_t(&set - sheet.sets.data());
    if (index < sheet.angles.size()) key("angle", TrimmedText(sheet.angles[index]));
    key("axial", axial + "]");
    if (sheet.kind == TestKind::caustic) key("lateral", lateral + "]");
  }
  return text;
}

// Writing the sheet to fill in, with the expected readings as comments.
#include "prepare/sheet_template.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/fp_traps.h"
#include "text/format_real.h"

namespace {

std::string Fixed(ExtReal x, int decimals) { return PrintfFixed(x, decimals); }

// The fewest decimals whose text, read back and scaled by `factor` as the
// sheet reader scales it, gives `target` to the bit.
std::string Exact(ExtReal target, ExtReal factor) {
  char text[128] = "";
  // Stays in force until the function returns, covering the division, the printing and the reading
  // back in the loop.
  MaskedFloatingPointTraps masked;
  for (int decimals = 0; decimals <= 24; ++decimals) {
    std::snprintf(text, sizeof text, "%.*Lf", decimals, target / factor);
    // The test is for equality and not closeness. A radius of 75 with factor 0.5 gives "150" at
    // once, as 150 x 0.5 is 75; a target of 100.25 with factor 1 stops at two decimals. If nothing
    // matches, the text with 24 decimals is returned.
    if (std::strtold(text, nullptr) * factor == target) break;
  }
  return text;
}

// A TOML basic string: the title is one line, but may hold quotes,
// backslashes and tabs.
std::string Quoted(const std::string& text) {
  // A title such as 8" f/6 becomes "8\" f/6". Characters other than quotes, backslashes and tabs
  // are copied unchanged.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\t') {
      out += "\\t";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

const char* SheetTestName(TestKind kind) {
  switch (kind) {
    case TestKind::caustic:
      return "caustic";
    case TestKind::poorMan:
      return "poorman";
    case TestKind::foucault:
      break;
  }
  return "foucault";
}

std::string Source(const MaskDesign& design) {
  const MeasurementSheet& m = design.sheet.mirror;
  // The order of the tests sets the precedence: a moving source wins over the other two forms. The
  // keywords carry their own quotes, while a distance is written as a bare number in the sheet's
  // units.
  if (m.sourceMode == SourceMode::moving) return "\"moving\"";
  if (design.sheet.sourceFixedAtRoc) return "\"fixed\"";
  return Exact(m.sourceDistance, design.sheet.unit());
}

std::string Keys(const MaskDesign& design) {
  const MaskSheet& s = design.sheet;
  const MeasurementSheet& m = s.mirror;
  const ExtReal unit = s.unit();
  std::string t;
  t += "title = " + Quoted(m.title) + "\n";
  t += std::string("units = \"") + (s.inches ? "in" : "mm") + "\"\n";
  // Dividing the radius by half a unit gives the diameter in whole units, so 75 mm is written as
  // 150 and a reader that multiplies by the same factor regains the radius.
  t += "diameter = " + Exact(m.outerRadius, unit * 0.5L) + "\n";
  if (m.innerRadius > 0.0L) t += "hole = " + Exact(m.innerRadius, unit * 0.5L) + "\n";
  t += std::string("test = \"") + SheetTestName(m.testKind) + "\"\n";
  t += "source = " + Source(design) + "\n";
  t += "roc = " + Exact(m.roc, unit) + "\n";
  t += "readings = \"relative\"\n";
  t += std::string("scale = \"") + (m.decreasing ? "decreasing" : "increasing") + "\"\n";
  t += "edges = [";
  for (std::size_t k = 0; k < design.edges.size(); ++k) {
    // Edges are written with the design's own number of decimals, as in the comment table below,
    // and not through Exact.
    t += (k > 0 ? ", " : "") + Fixed(design.edges[k] / unit, design.edgeDecimals);
  }
  t += "]\n";
  // The rule's enumerator serves as index, so the table of names must keep the enumerators' order.
  t += "zone_radius = \"" + std::string(kZoneRadiusRuleNames[std::size_t(s.rule)]) + "\"\n";
  // Without a target conic the sheet names -1, the paraboloid.
  t += "target_conic = " + Exact(m.targetConic.value_or(-1.0L), 1.0L) + "\n";
  return t;
}

// Right-aligns the text. The comparison comes first because the sizes are unsigned and a negative
// difference would wrap; text wider than the column is kept whole.
std::string Column(const std::string& text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

std::string ExpectedTable(const MaskDesign& design) {
  const MaskSheet& s = design.sheet;
  const ExtReal unit = s.unit();
  const std::string u = s.inches ? "in" : "mm";
  const bool caustic = s.mirror.testKind == TestKind::caustic;
  const bool micrometer = s.micrometerZero.has_value();
  std::string t;
  t += "# The readings the target conic gives at each zone, relative to zone 1, in " + u +
       ",\n# growing away from the mirror";
  if (micrometer) {
    // These pieces continue one sentence over several lines, so line breaks inside it must be
    // followed by "#" to remain TOML comments.
    t += "; the micrometer numbers to expect when zone 1\n# reads " +
         Fixed(*s.micrometerZero, design.readingDecimals) +
         (s.mirror.decreasing ? ", its numbers growing towards the mirror"
                              : ", its numbers growing away from the mirror");
  }
  t += ".\n# Readings about twice or half these point at the source (moving or fixed),\n"
       "# 25.4 times or 1/25.4 of them at the units, of the opposite sign at the\n"
       "# micrometer's direction (scale).\n";
  const int d = design.edgeDecimals;
  // Room for the decimals, the point and five more characters. The edges heading takes 2 * w + 4,
  // which is two numbers and the four characters of " .. " between them.
  const std::size_t w = std::size_t(d) + 6;
  t += "#\n# zone";
  t += Column("edges " + u, 2 * w + 4);
  t += Column("radius", w);
  t += Column("reading", w + 2);
  if (caustic) t += Column("lateral", w + 2);
  if (micrometer) t += Column("micrometer", w + 4);
  t += "\n";
  for (const MaskOpening& o : design.openings) {
    t += '#';
    t += Column(std::to_string(o.number), 5);
    t += Column(Fixed(o.r1 / unit, d), w);
    t += " .. ";
    t += Column(Fixed(o.r2 / unit, d), w);
    t += Column(Fixed(o.radius / unit, d), w);
    t += Column(Fixed(o.reading / unit, design.readingDecimals), w + 2);
    if (caustic) t += Column(Fixed(o.lateral / unit, design.readingDecimals), w + 2);
    if (micrometer) t += Column(Fixed(o.micrometer, design.readingDecimals), w + 4);
    t += '\n';
  }
  return t;
}

}  // namespace

std::string SheetTemplate(const MaskDesign& design) {
  const MaskSheet& s = design.sheet;
  std::string t =
      "# The sheet to fill in at the stand, written by zonal --mask with the mask.\n"
      "# Write each pass's readings at the zones' nulls, zone 1 first, into a\n"
      "# [[set]] of its own; then run zonal on this file.\n";
  // The keys must come before the [[set]] header: in TOML, whatever follows that header belongs to
  // the set, as the empty axial and lateral lists do.
  t += Keys(design);
  t += "\n";
  t += ExpectedTable(design);
  t += "\n[[set]]\nlabel = \"pass 1\"\naxial = []\n";
  if (s.mirror.testKind == TestKind::caustic) t += "lateral = []\n";
  return t;
}

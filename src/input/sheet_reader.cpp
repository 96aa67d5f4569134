// The measurement sheet: TOML keys for the mirror, the test set-up, the zones
// and the reading sets, each checked where it stands so that a fault is named
// with its line and key.
#include "input/sheet_reader.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "input/decimal_comma.h"
#include "input/inch_length.h"
#include "input/session_date.h"
#include "input/sheet_error.h"
#include "input/toml_nesting.h"
#include "input/toml_source_text.h"
#include "input/zone_radius.h"
#include "model/capacities.h"
#include "model/optical_units.h"
#include "runtime/diagnostics.h"
#include "runtime/fatal_message.h"
#include "runtime/file_system_path.h"
#include "runtime/fp_traps.h"

namespace {

using Value = toml::node;
using Table = toml::table;

// A sheet holds a few kilobytes; the bound keeps a wrong file from being read
// into memory whole.
constexpr std::size_t kMaxSheetBytes = 1u << 20;
constexpr int kMaxSets = 100;

constexpr std::array<std::string_view, 24> kSheetKeys = {"title",
                                                         "units",
                                                         "diameter",
                                                         "hole",
                                                         "test",
                                                         "source",
                                                         "roc",
                                                         "readings",
                                                         "scale",
                                                         "radii",
                                                         "edges",
                                                         "zone_radius",
                                                         "repeatability",
                                                         "target_conic",
                                                         "set",
                                                         "slit_width",
                                                         "knife_side",
                                                         "grating_lpi",
                                                         "roc_uncertainty",
                                                         "date",
                                                         "notes",
                                                         "work",
                                                         "minutes",
                                                         "shared_zero"};
constexpr std::array<std::string_view, 4> kSetKeys = {"label", "axial", "lateral", "angle"};

// The edit distance (insertions, deletions, substitutions) between two keys.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // One row of the distance table is enough: before step i, row[j] holds the distance from the
  // first i - 1 characters of a to the first j of b. "radius" to "radii" gives 2, one substitution
  // and one deletion.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // The diagonal is the previous row's value at j - 1. It is saved before row[0] is overwritten,
    // and again from above at the end of each column, because the row is updated in place.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t substitute = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitute});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// There is no limit on the distance, so even a key unlike all the known ones gets a suggestion.
// The strict comparison leaves a tie with the key listed first.
template <std::size_t N>
std::string_view NearestKey(std::string_view key, const std::array<std::string_view, N>& known) {
  std::string_view best = known[0];
  for (std::string_view k : known) {
    if (EditDistance(key, k) < EditDistance(key, best)) best = k;
  }
  return best;
}

// What a value is, in the words of a message.
std::string_view KindOf(const Value& v) {
  switch (v.type()) {
    case toml::node_type::boolean:
      return "true or false";
    case toml::node_type::integer:
    case toml::node_type::floating_point:
      return "a number";
    case toml::node_type::string:
      return "text";
    case toml::node_type::array:
      return "a list";
    case toml::node_type::table:
      return "a table";
    default:
      return "a date or time";
  }
}

int LineOf(const Value& v) { return int(v.source().begin.line); }

// The messages of one sheet: every fault is one line naming the file, the line
// (when one is to blame) and the key; and the sheet's text, which they quote.
class Faults {
 public:
  Faults(const std::string& path, const TomlSourceText& source) : path_(path), source_(source) {}

  // The line in the compilers' form that the remarks of a run take, with
  // control characters of quoted text made visible.
  [[noreturn]] void At(int line, std::string_view key, std::string_view what) const {
    std::string text;
    if (!key.empty()) text = std::string(key) + ": ";
    text += what;
    throw SheetError(Diagnostics(path_, nullptr).Format(Severity::error, line, text));
  }
  [[noreturn]] void At(const Value& v, std::string_view key, std::string_view what) const {
    At(LineOf(v), key, what);
  }

  // The characters of a number or other bare value as the sheet writes it.
  std::string SourceText(const Value& v) const {
    return std::string(source_.TokenAt(v.source().begin.line, v.source().begin.column));
  }

 private:
  const std::string& path_;
  const TomlSourceText& source_;
};

// A number as the sheet writes it, in extended precision: integers exactly,
// floating values from their own digits (the parser keeps only a double).
// No length of a mirror test comes near this many millimetres, nor a conic
// constant near this value; a number beyond it is a slip, and would only
// overflow the reduction later. A length is held to it in millimetres, in
// whatever unit the sheet writes it (unit: mm per unit of the number; 1 for a
// number without a unit).
constexpr ExtReal kMaxMagnitude = 1e15L;

ExtReal InRange(const Faults& faults, const Value& v, std::string_view key, ExtReal value,
                ExtReal unit) {
  if (std::fabs(value) * unit > kMaxMagnitude) {
    faults.At(v, key,
              unit == 1.0L ? "out of range (beyond 1e15)" : "out of range (beyond 1e15 mm)");
  }
  return value;
}

ExtReal Number(const Faults& faults, const Value& v, std::string_view key, ExtReal unit = 1.0L) {
  if (v.is_integer()) return InRange(faults, v, key, ExtReal(v.as_integer()->get()), unit);
  if (!v.is_floating_point()) {
    faults.At(v, key, "expected a number, found " + std::string(KindOf(v)));
  }
  if (!std::isfinite(v.as_floating_point()->get())) faults.At(v, key, "not a finite number");
  std::string digits;
  for (char c : faults.SourceText(v)) {
    if (c != '_') digits += c;
  }
  char* end = nullptr;
  ExtReal value = 0.0L;
  {
    // The conversion's own arithmetic may raise inexact or overflow flags.
    MaskedFloatingPointTraps masked;
    value = std::strtold(digits.c_str(), &end);
  }
  if (digits.empty() || end != digits.c_str() + digits.size() || !std::isfinite(value)) {
    faults.At(v, key, "not a finite number");
  }
  return InRange(faults, v, key, value, unit);
}

std::string Text(const Faults& faults, const Value& v, std::string_view key) {
  if (!v.is_string()) faults.At(v, key, "expected text, found " + std::string(KindOf(v)));
  return v.as_string()->get();
}

// The index of the value among the choices, or the message that lists them.
std::size_t Choice(const Faults& faults, const Value& v, std::string_view key,
                   std::span<const std::string_view> choices) {
  const std::string text = Text(faults, v, key);
  std::size_t index = 0;
  for (std::string_view choice : choices) {
    if (text == choice) return index;
    ++index;
  }
  std::string what = "\"" + text + "\" is not ";
  index = 0;
  for (std::string_view choice : choices) {
    if (index > 0) what += index + 1 == choices.size() ? " or " : ", ";
    what += '"';
    what += choice;
    what += '"';
    ++index;
  }
  faults.At(v, key, what);
}

std::size_t Choice(const Faults& faults, const Value& v, std::string_view key,
                   std::initializer_list<std::string_view> choices) {
  return Choice(faults, v, key, std::span(choices.begin(), choices.size()));
}

struct Numbered {
  ExtReal value;  // in the sheet's units
  int line;
  std::string text;      // as written, for messages
  bool integer = false;  // written as an integer (for the decimal-comma hint)
};

// A list of lengths, in the sheet's units (unit: mm per unit).
std::vector<Numbered> Numbers(const Faults& faults, const Value& v, std::string_view key,
                              ExtReal unit) {
  if (!v.is_array()) {
    faults.At(v, key, "expected a list of numbers, found " + std::string(KindOf(v)));
  }
  std::vector<Numbered> numbers;
  for (const Value& element : *v.as_array()) {
    numbers.push_back({Number(faults, element, key, unit), LineOf(element),
                       faults.SourceText(element), element.is_integer()});
  }
  return numbers;
}

const Value* Find(const Table& table, std::string_view key) { return table.get(key); }

// The first unknown key of a table in the order of the sheet, with the known
// key nearest to it.
template <std::size_t N>
void RejectUnknownKeys(const Faults& faults, const Table& table,
                       const std::array<std::string_view, N>& known, const std::string& prefix) {
  std::optional<std::string_view> first;
  int firstLine = 0;
  for (const auto& [key, value] : table) {
    if (std::find(known.begin(), known.end(), key.str()) != known.end()) continue;
    if (!first || LineOf(value) < firstLine) {
      first = key.str();
      firstLine = LineOf(value);
    }
  }
  if (!first) return;
  faults.At(firstLine, prefix + std::string(*first),
            "unknown key; did you mean \"" + std::string(NearestKey(*first, known)) + "\"?");
}

// One line of text that the classic file can hold as its title line and the
// console can echo: no line breaks, no control characters.
bool IsOneLine(std::string_view text) {
  // The bytes are taken as unsigned so that those of UTF-8 letters, 0x80 and above, count as large
  // values. As negative chars they would fall below 0x20 and an accented title would be refused.
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  // A byte-order mark opens a file's first line and is dropped there.
  return text.substr(0, 3) != "\xEF\xBB\xBF";
}

// The first kMaxTextLength bytes of UTF-8 text, cut before a character that
// would not fit whole, so that no line shows half of one.
std::string AtMostTextLength(const std::string& text) {
  if (text.size() <= kMaxTextLength) return text;
  std::size_t cut = kMaxTextLength;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::string OneLineText(const Faults& faults, const Value& v, std::string_view key) {
  std::string text = Text(faults, v, key);
  if (!IsOneLine(text)) faults.At(v, key, "must be one line of text, without control characters");
  return AtMostTextLength(text);
}

// The references point to objects owned by ParseSheet. The unit stays at 1 until the "units" key
// has been read, so no length may be converted before that.
struct SheetParts {
  const Faults& faults;
  const Table& top;
  ExtReal unit = 1.0L;  // mm per unit of the sheet
};

// A length of the sheet in mm; inches are converted as the decimals they
// were written in.
ExtReal Mm(const SheetParts& parts, ExtReal value) {
  return parts.unit == 1.0L ? value : InchesToMm(value);
}

const Value& Required(const SheetParts& parts, std::string_view key) {
  const Value* v = Find(parts.top, key);
  if (v == nullptr) parts.faults.At(0, key, "missing");
  return *v;
}

ExtReal PositiveLength(const SheetParts& parts, const Value& v, std::string_view key) {
  const ExtReal value = Number(parts.faults, v, key, parts.unit);
  if (!(value > 0.0L)) parts.faults.At(v, key, "must be above 0");
  return Mm(parts, value);
}

void ReadMirror(const SheetParts& parts, MeasurementSheet& sheet) {
  const Value& diameterValue = Required(parts, "diameter");
  sheet.diameterLine = LineOf(diameterValue);
  const ExtReal diameter = PositiveLength(parts, diameterValue, "diameter");
  sheet.outerRadius = diameter * 0.5L;
  if (const Value* hole = Find(parts.top, "hole")) {
    const ExtReal value = Number(parts.faults, *hole, "hole", parts.unit);
    if (value < 0.0L) parts.faults.At(*hole, "hole", "must not be below 0");
    const ExtReal mm = Mm(parts, value);
    if (!(mm < diameter)) {
      parts.faults.At(*hole, "hole",
                      parts.faults.SourceText(*hole) + " is not below the diameter " +
                          parts.faults.SourceText(diameterValue));
    }
    sheet.innerRadius = mm * 0.5L;
  }
}

// What the tester's stand looks like, for the pictures: the source's width in
// the sheet's units, the side the knife comes in from, the grating's lines per
// inch (always per inch, as gratings are sold).
void ReadTesterKeys(const SheetParts& parts, MeasurementSheet& sheet) {
  if (const Value* w = Find(parts.top, "slit_width")) {
    sheet.slitWidth = PositiveLength(parts, *w, "slit_width");
  }
  if (const Value* side = Find(parts.top, "knife_side")) {
    sheet.knifeFromRight = Choice(parts.faults, *side, "knife_side", {"left", "right"}) == 1;
  }
  if (const Value* lpi = Find(parts.top, "grating_lpi")) {
    const ExtReal value = Number(parts.faults, *lpi, "grating_lpi");
    if (!(value > 0.0L) || value > 2000.0L) {
      parts.faults.At(*lpi, "grating_lpi", "must be above 0 and at most 2000 lines per inch");
    }
    sheet.gratingLpi = value;
  }
}

void ReadSetUp(const SheetParts& parts, MeasurementSheet& sheet) {
  sheet.testKind = TestKind(Choice(
      parts.faults, Required(parts, "test"), "test",
      {TestKey(TestKind::foucault), TestKey(TestKind::caustic), TestKey(TestKind::poorMan)}));

  const Value* roc = Find(parts.top, "roc");
  if (roc != nullptr) {
    sheet.roc = PositiveLength(parts, *roc, "roc");
    sheet.rocLine = LineOf(*roc);
  }
  // A conic constant, without a unit: 0 a sphere, -1 the paraboloid.
  if (const Value* k0 = Find(parts.top, "target_conic")) {
    sheet.targetConic = Number(parts.faults, *k0, "target_conic");
  }
  ReadTesterKeys(parts, sheet);

  const Value& source = Required(parts, "source");
  sheet.sourceLine = LineOf(source);
  if (source.is_string()) {
    if (Choice(parts.faults, source, "source",
               {SourceKey(SourceMode::moving), SourceKey(SourceMode::fixed)}) == 0) {
      sheet.sourceMode = SourceMode::moving;
    } else {
      if (roc == nullptr) {
        parts.faults.At(source, "roc", "missing; source = \"fixed\" stands the source at roc");
      }
      sheet.sourceMode = SourceMode::fixed;
      sheet.sourceDistance = sheet.roc;
    }
  } else if (source.is_integer() || source.is_floating_point()) {
    const ExtReal distance = Number(parts.faults, source, "source", parts.unit);
    if (!(distance > 0.0L)) {
      parts.faults.At(source, "source",
                      "a fixed source stands in front of the mirror, above 0; "
                      "write \"moving\" for a source that moves with the knife-edge");
    }
    sheet.sourceMode = SourceMode::fixed;
    sheet.sourceDistance = Mm(parts, distance);
  } else {
    parts.faults.At(
        source, "source",
        "expected \"moving\", \"fixed\" or a number, found " + std::string(KindOf(source)));
  }

  if (const Value* readings = Find(parts.top, "readings")) {
    sheet.relative = Choice(parts.faults, *readings, "readings", {"absolute", "relative"}) == 1;
    if (sheet.relative && roc == nullptr) {
      parts.faults.At(*readings, "roc",
                      "missing; relative readings are placed by the radius of curvature");
    }
  }
  if (const Value* scale = Find(parts.top, "scale")) {
    const bool decreasing =
        Choice(parts.faults, *scale, "scale", {"increasing", "decreasing"}) == 1;
    if (!sheet.relative) {
      parts.faults.At(*scale, "scale",
                      "only relative readings have a scale direction; absolute readings are "
                      "distances from the mirror");
    }
    sheet.decreasing = decreasing;
  }
}

// "1 zone", "3 zones".
std::string Count(std::size_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// The count is that of zones, not of list entries; for mask edges the caller passes one less than
// the number of edges. The whole list is blamed, since no single entry is wrong.
void CheckZoneCount(const SheetParts& parts, const Value& v, std::string_view key, int zones) {
  if (zones < 2)
    parts.faults.At(v, key, Count(std::size_t(zones), "zone") + "; at least 2 are needed");
  if (zones > kMaxZones) {
    parts.faults.At(v, key,
                    Count(std::size_t(zones), "zone") + "; at most " + std::to_string(kMaxZones));
  }
}

void CheckIncreasing(const SheetParts& parts, const std::vector<Numbered>& values,
                     std::string_view key) {
  for (std::size_t i = 1; i < values.size(); ++i) {
    // Equal neighbours fail as well: 10, 20, 20 stops at the third entry with "20 after 20". The
    // comparison can stay in the sheet's units because a positive factor does not alter the order.
    // The later of the two values is blamed.
    if (!(values[i].value > values[i - 1].value)) {
      parts.faults.At(values[i].line, key,
                      "not increasing (" + values[i].text + " after " + values[i - 1].text + ")");
    }
  }
}

// A length in the sheet's units for a message: at most 6 decimals, no
// trailing zeros.
std::string FormatLength(ExtReal x) {
  char buffer[64];
  {
    MaskedFloatingPointTraps masked;
    std::snprintf(buffer, sizeof buffer, "%.6Lf", x);
  }
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

// A zone radius of a classic file may lie up to this far past the mirror's
// edge; a published mask's outer edge, rounded to the digits of its table,
// is allowed as much.
constexpr ExtReal kEdgeAllowanceMm = 1.0L;

// The message for a radius or edge n beyond the mirror's edge, with a hint
// when the largest of the list lies near the diameter (from three quarters
// of it up), as a diameter written for the radius does.
std::string BeyondTheEdge(const SheetParts& parts, const Numbered& n, const Numbered& largest,
                          std::string_view what, const MeasurementSheet& sheet) {
  std::string text = std::string(what) + " " + n.text + " lies beyond the mirror's edge";
  const ExtReal mm = Mm(parts, largest.value);
  if (mm >= 1.5L * sheet.outerRadius && mm <= 2.0L * sheet.outerRadius + kEdgeAllowanceMm) {
    const ExtReal radius = sheet.outerRadius / parts.unit;
    text += ", whose radius is " + FormatLength(radius) + " (half the diameter " +
            FormatLength(2.0L * radius) + "); were diameters written instead of radii?";
  }
  return text;
}

void ZonesFromRadii(const SheetParts& parts, const Value& v, MeasurementSheet& sheet) {
  const std::vector<Numbered> radii = Numbers(parts.faults, v, "radii", parts.unit);
  CheckZoneCount(parts, v, "radii", int(radii.size()));
  CheckIncreasing(parts, radii, "radii");
  for (const Numbered& r : radii) {
    const ExtReal mm = Mm(parts, r.value);
    if (!(mm > 0.0L)) parts.faults.At(r.line, "radii", "zone radius " + r.text + " is not above 0");
    if (mm > sheet.outerRadius) {
      parts.faults.At(r.line, "radii", BeyondTheEdge(parts, r, radii.back(), "zone radius", sheet));
    }
    sheet.zoneRadius.push_back(mm);
    sheet.zoneLine.push_back(r.line);
  }
}

// The last edge of a mask: within the allowance past the mirror's edge it is
// that edge, and a note says so; beyond it, an error.
ExtReal OuterEdge(const SheetParts& parts, const Numbered& last, MeasurementSheet& sheet) {
  const ExtReal mm = Mm(parts, last.value);
  if (mm <= sheet.outerRadius) return mm;
  if (mm < sheet.outerRadius + kEdgeAllowanceMm) {
    sheet.notes.push_back(
        {last.line, "edges: the outer edge " + last.text + " lies " +
                        FormatLength(mm - sheet.outerRadius) +
                        " mm beyond the mirror's edge, within the 1 mm a zone may; it is taken "
                        "as the edge, " +
                        FormatLength(sheet.outerRadius / parts.unit)});
    return sheet.outerRadius;
  }
  parts.faults.At(last.line, "edges", BeyondTheEdge(parts, last, last, "edge", sheet));
}

// A mask that starts above 0 leaves the centre unread; one whose first
// opening lies in the hole was drawn for another hole, or with the hole's
// diameter taken as its radius.
void CheckFirstOpening(const SheetParts& parts, const std::vector<Numbered>& edges,
                       MeasurementSheet& sheet) {
  const ExtReal first = Mm(parts, edges[0].value);
  if (sheet.innerRadius == 0.0L && first > 0.0L) {
    sheet.notes.push_back(
        {edges[0].line, "edges: the first edge " + edges[0].text +
                            " is above 0 and the sheet gives no hole, so the centre inside it "
                            "was not measured and its profile is the fit's extrapolation (give "
                            "hole = " +
                            FormatLength(2.0L * edges[0].value) +
                            " if the mirror has a hole or a diagonal's shadow there)"});
  }
  const Value* hole = Find(parts.top, "hole");
  const ExtReal second = Mm(parts, edges[1].value);
  if (hole != nullptr && sheet.innerRadius >= second) {
    parts.faults.At(*hole, "hole",
                    "the hole " + parts.faults.SourceText(*hole) + " (radius " +
                        FormatLength(sheet.innerRadius / parts.unit) +
                        ") covers the mask's first opening, edges " + edges[0].text + " to " +
                        edges[1].text +
                        ": hole is a diameter, and the edges start at its radius or outside it");
  }
}

void ZonesFromEdges(const SheetParts& parts, const Value& v, MeasurementSheet& sheet) {
  ZoneRadiusRule rule = ZoneRadiusRule::carlin;
  if (const Value* ruleValue = Find(parts.top, "zone_radius")) {
    rule = ZoneRadiusRule(Choice(parts.faults, *ruleValue, "zone_radius", kZoneRadiusRuleNames));
  }
  const std::vector<Numbered> edges = Numbers(parts.faults, v, "edges", parts.unit);
  CheckZoneCount(parts, v, "edges", std::max(0, int(edges.size()) - 1));
  if (edges[0].value < 0.0L) parts.faults.At(edges[0].line, "edges", "must not be below 0");
  CheckIncreasing(parts, edges, "edges");
  std::vector<ExtReal> mm;
  for (const Numbered& edge : edges) mm.push_back(Mm(parts, edge.value));
  mm.back() = OuterEdge(parts, edges.back(), sheet);
  // Only the outer edge may be taken in to the mirror's edge: an opening
  // wholly past it was not on the glass.
  const Numbered& inner = edges[edges.size() - 2];
  if (!(mm[mm.size() - 2] < mm.back())) {
    parts.faults.At(inner.line, "edges", BeyondTheEdge(parts, inner, edges.back(), "edge", sheet));
  }
  CheckFirstOpening(parts, edges, sheet);
  // The zones are the mask's apertures as cut: where the "hole" is only the
  // shadow of a diagonal, the glass inside it is read like any other zone.
  for (const Numbered& edge : edges) sheet.edges.push_back(edge.value * parts.unit);
  sheet.zoneRadiusRule = rule;
  for (std::size_t i = 1; i < edges.size(); ++i) {
    sheet.zoneRadius.push_back(ZoneRadius(mm[i - 1], mm[i], rule));
    sheet.zoneLine.push_back(edges[i].line);
  }
}

void ReadZones(const SheetParts& parts, MeasurementSheet& sheet) {
  const Value* radii = Find(parts.top, "radii");
  const Value* edges = Find(parts.top, "edges");
  if (radii != nullptr && edges != nullptr) {
    parts.faults.At(*edges, "edges", "give either radii or edges, not both");
  }
  if (radii == nullptr && edges == nullptr) {
    parts.faults.At(0, "radii", "missing; give the zone radii or the mask edges");
  }
  if (radii != nullptr) {
    // The rule would have no effect on radii given directly, so it is reported instead of being
    // ignored.
    if (const Value* rule = Find(parts.top, "zone_radius")) {
      parts.faults.At(*rule, "zone_radius", "applies to mask edges only; radii are taken as given");
    }
    ZonesFromRadii(parts, *radii, sheet);
  } else {
    ZonesFromEdges(parts, *edges, sheet);
  }
}

bool Flag(const Faults& faults, const Value& v, std::string_view key) {
  if (!v.is_boolean()) faults.At(v, key, "expected true or false, found " + std::string(KindOf(v)));
  return v.as_boolean()->get();
}

// A reading left out of a set: `nan`, or the empty text "" as an empty slot.
bool IsMissedSlot(const Value& v) {
  return (v.is_floating_point() && std::isnan(v.as_floating_point()->get())) ||
         (v.is_string() && v.as_string()->get().empty());
}

// The count of readings against the zones, with the decimal-comma hint when
// the list holds one number too many and two of its integers read like one
// number ("0,86").
void CheckReadingCount(const SheetParts& parts, const Value& v, const std::string& key,
                       const std::vector<Numbered>& numbers, int zones) {
  if (int(numbers.size()) == zones) return;
  std::string what = Count(numbers.size(), "reading") + " for " + Count(std::size_t(zones), "zone");
  int line = LineOf(v);
  if (int(numbers.size()) == zones + 1) {
    std::vector<ListNumber> list;
    for (const Numbered& n : numbers) list.push_back({n.integer, n.value < 0.0L});
    if (const std::optional<std::size_t> at = DecimalCommaPair(list)) {
      const Numbered& whole = numbers[*at];
      const Numbered& fraction = numbers[*at + 1];
      what += "; is " + whole.text + "," + fraction.text +
              " one number with a decimal comma? TOML reads it as the two numbers " + whole.text +
              " and " + fraction.text + ": write " + whole.text + "." + fraction.text;
      line = whole.line;
    }
  }
  parts.faults.At(line, key, what);
}

// The readings of one list in mm; the zones (from 1) of the slots left empty
// go to `missed`.
RealArray1 Readings(const SheetParts& parts, const Value& v, const std::string& key, int zones,
                    std::vector<int>& missed) {
  if (!v.is_array()) {
    parts.faults.At(v, key, "expected a list of numbers, found " + std::string(KindOf(v)));
  }
  std::vector<Numbered> numbers;
  for (const Value& element : *v.as_array()) {
    if (IsMissedSlot(element)) {
      missed.push_back(int(numbers.size()) + 1);
      numbers.push_back({0.0L, LineOf(element), parts.faults.SourceText(element)});
      continue;
    }
    numbers.push_back({Number(parts.faults, element, key, parts.unit), LineOf(element),
                       parts.faults.SourceText(element), element.is_integer()});
  }
  CheckReadingCount(parts, v, key, numbers, zones);
  RealArray1 mm;
  for (const Numbered& n : numbers) mm.push_back(Mm(parts, n.value));
  return mm;
}

SheetSet ReadSet(const SheetParts& parts, const Value& v, int number,
                 const MeasurementSheet& sheet) {
  const std::string prefix = "set[" + std::to_string(number) + "].";
  if (!v.is_table()) {
    parts.faults.At(v, "set", "expected [[set]] tables, one per reading set");
  }
  const Table& table = *v.as_table();
  RejectUnknownKeys(parts.faults, table, kSetKeys, prefix);
  SheetSet set;
  set.label = "set " + std::to_string(number);
  if (const Value* label = Find(table, "label")) {
    set.label = OneLineText(parts.faults, *label, prefix + "label");
  }
  if (const Value* angle = Find(table, "angle")) {
    // The diameter a set was read along, in degrees; 0 and 180 are one diameter.
    const ExtReal degrees = Number(parts.faults, *angle, prefix + "angle");
    if (!(degrees >= 0.0L && degrees < 360.0L)) {
      parts.faults.At(
          *angle, prefix + "angle",
          parts.faults.SourceText(*angle) +
              " is not from 0 up to 360 (degrees: the diameter the set was read along)");
    }
    set.angle = degrees;
  }
  const Value* axial = Find(table, "axial");
  if (axial == nullptr) parts.faults.At(v, prefix + "axial", "missing");
  set.axialLine = LineOf(*axial);
  set.axial = Readings(parts, *axial, prefix + "axial", sheet.zoneCount(), set.missedZones);
  const Value* lateral = Find(table, "lateral");
  if (sheet.testKind == TestKind::caustic) {
    if (lateral == nullptr) {
      parts.faults.At(v, prefix + "lateral",
                      "missing; the caustic test needs a lateral reading per zone");
    }
    std::vector<int> missedLateral;
    set.lateral = Readings(parts, *lateral, prefix + "lateral", sheet.zoneCount(), missedLateral);
    // A zone left out is left out of both readings, which are taken together.
    if (missedLateral != set.missedZones) {
      parts.faults.At(*lateral, prefix + "lateral",
                      "leaves out other zones than axial; a zone's two readings are left out "
                      "together");
    }
  } else if (lateral != nullptr) {
    parts.faults.At(*lateral, prefix + "lateral", "only the caustic test has lateral readings");
  }
  return set;
}

// Every zone needs a reading in some set. Relative sets are put on one zero
// by the zones that every set reads, of which at least two are needed.
void CheckMissedZones(const SheetParts& parts, const MeasurementSheet& sheet) {
  const int zones = sheet.zoneCount();
  const int sets = sheet.setCount();
  std::vector<int> readBy(std::size_t(zones) + 1, sets);
  for (int s = 1; s <= sets; ++s) {
    for (int z : sheet.sets[s].missedZones) --readBy[std::size_t(z)];
  }
  const std::string key = "set[" + std::to_string(sets) + "].axial";
  const int line = sheet.sets[sets].axialLine;
  int common = 0;
  for (int z = 1; z <= zones; ++z) {
    if (readBy[std::size_t(z)] == 0) {
      parts.faults.At(line, key,
                      "zone " + std::to_string(z) +
                          " has a reading in no set; a zone may be left out of some sets only");
    }
    if (readBy[std::size_t(z)] == sets) ++common;
  }
  if (sheet.relative && common < 2) {
    parts.faults.At(line, key,
                    Count(std::size_t(common), "zone") +
                        " read in every set; relative readings need 2, which put the "
                        "sets on one zero");
  }
}

// The diameters of a sheet: an angle for every set or for none, so that no
// set is taken along a diameter the sheet does not name.
void CheckAngles(const SheetParts& parts, const toml::array& list, const MeasurementSheet& sheet) {
  int first = 0;
  for (int s = 1; s <= sheet.setCount(); ++s) {
    if (sheet.sets[s].angle) {
      first = s;
      break;
    }
  }
  if (first == 0) return;
  for (int s = 1; s <= sheet.setCount(); ++s) {
    if (sheet.sets[s].angle) continue;
    parts.faults.At(list[std::size_t(s - 1)], "set[" + std::to_string(s) + "].angle",
                    "missing; set[" + std::to_string(first) +
                        "] gives the diameter it was read along, so every set gives its own");
  }
}

void ReadSets(const SheetParts& parts, MeasurementSheet& sheet) {
  const Value* sets = Find(parts.top, "set");
  if (sets == nullptr) parts.faults.At(0, "set", "missing; give at least one [[set]] of readings");
  if (!sets->is_array() || sets->as_array()->empty()) {
    parts.faults.At(*sets, "set", "expected [[set]] tables, one per reading set");
  }
  const toml::array& list = *sets->as_array();
  if (int(list.size()) > kMaxSets) {
    parts.faults.At(list[std::size_t(kMaxSets)], "set",
                    "more than " + std::to_string(kMaxSets) + " reading sets");
  }
  int number = 0;
  for (const Value& set : list) sheet.sets.push_back(ReadSet(parts, set, ++number, sheet));
  CheckMissedZones(parts, sheet);
  CheckAngles(parts, list, sheet);
  if (const Value* shared = Find(parts.top, "shared_zero")) {
    sheet.sharedZero = Flag(parts.faults, *shared, "shared_zero");
    sheet.sharedZeroGiven = true;
  }

  if (const Value* repeatability = Find(parts.top, "repeatability")) {
    if (sheet.setCount() > 1) {
      parts.faults.At(*repeatability, "repeatability",
                      "only for a sheet with one set; several sets show their own scatter");
    }
    sheet.repeatability = PositiveLength(parts, *repeatability, "repeatability");
  }
  if (const Value* uncertainty = Find(parts.top, "roc_uncertainty")) {
    if (sheet.roc <= 0.0L) {
      parts.faults.At(*uncertainty, "roc_uncertainty", "needs the roc it is the uncertainty of");
    }
    sheet.rocUncertainty = PositiveLength(parts, *uncertainty, "roc_uncertainty");
  }
}

// The parser's description of a syntax fault, in the words this program has
// always used for the two that a hand-written sheet meets most: a key
// without its "=", and a key given twice.
std::string SyntaxProblem(std::string_view description) {
  constexpr std::string_view kRedefine = "cannot redefine existing ";
  if (description.find("invalid utf-8") != std::string_view::npos) {
    return "not UTF-8 text; save the sheet as UTF-8";
  }
  if (description.find("expected '='") != std::string_view::npos) {
    return "missing key-value separator `=`";
  }
  const std::size_t redefine = description.find(kRedefine);
  if (redefine != std::string_view::npos) {
    // "... cannot redefine existing integer 'diameter'": the key is quoted last.
    const std::size_t open = description.find('\'', redefine);
    if (open != std::string_view::npos && description.back() == '\'') {
      const std::string_view key = description.substr(open + 1, description.size() - open - 2);
      return "value (\"" + std::string(key) + "\") already exists.";
    }
  }
  return std::string(description);
}

// The parser holds numbers in a double and in 64-bit integers, and refuses
// one beyond their range; this program reads every number again from its own
// digits, in extended precision, and names one out of range with its key. So
// such a number is given to the parser as "0.0" padded with blanks to its
// length, which keeps every line and column, and is read from the sheet as
// written. A few are enough to name the first; a sheet of thousands of them
// is refused by the parser's message after these, so that it is parsed a
// bounded number of times.
constexpr int kMaxNumbersPatched = 16;

bool IsNumberOutOfRange(std::string_view description) {
  return description.find("could not be interpreted as a value") != std::string_view::npos ||
         description.find("is not representable in 64 bits") != std::string_view::npos;
}

toml::table ParseToml(std::string_view bytes, const TomlSourceText& source, const Faults& faults) {
  if (bytes.size() > kMaxSheetBytes) {
    faults.At(0, "", "larger than 1 MB; a sheet holds a few kilobytes");
  }
  const TomlNesting nesting = ScanTomlNesting(bytes);
  if (nesting.tooDeep) {
    faults.At(nesting.line, "",
              "lists, tables or dotted keys nested more than " + std::to_string(kMaxTomlNesting) +
                  " deep");
  }
  if (nesting.nonAsciiLine > 0) {
    faults.At(nesting.nonAsciiLine, "",
              "a character that is not ASCII outside quoted text (or just after a line-ending "
              "backslash in it); keys, numbers, true and false are ASCII");
  }
  std::string text;
  std::string_view parsed = bytes;
  for (int patched = 0;; ++patched) {
    try {
      // The parser's conversions of numbers are library arithmetic: a value
      // beyond the range of a double must not trap inside it.
      MaskedFloatingPointTraps masked;
      return toml::parse(parsed, std::string_view("sheet"));
    } catch (const toml::parse_error& e) {
      const toml::source_position at = e.source().begin;
      std::size_t start = 0;
      std::size_t end = 0;
      if (patched < kMaxNumbersPatched && IsNumberOutOfRange(e.description()) &&
          source.TokenBefore(at.line, at.column, start, end) && end - start >= 3) {
        if (text.empty()) text = std::string(bytes);
        text.replace(start, end - start, "0.0" + std::string(end - start - 3, ' '));
        parsed = text;
        continue;
      }
      faults.At(int(at.line), "", SyntaxProblem(e.description()) + " (not valid TOML)");
    }
  }
}

// A sheet for --mask: the mirror and the test without zones or readings, and
// how the mask is to be made.
constexpr std::array<std::string_view, 19> kMaskSheetKeys = {
    "title",        "units", "diameter",     "hole",           "test",
    "source",       "roc",   "focal_length", "scale",          "zone_radius",
    "target_conic", "zones", "central_zone", "opening",        "sector_angle",
    "chord_height", "bevel", "paper",        "micrometer_zero"};

// The keys that belong to a sheet of readings, not to a mirror about to be
// tested: the mask gives the zones, and the readings come later.
void RejectReadingKeys(const SheetParts& parts) {
  if (const Value* set = Find(parts.top, "set")) {
    parts.faults.At(*set, "set",
                    "a mask is designed from a sheet without [[set]] tables; remove them");
  }
  for (std::string_view key : {"radii", "edges"}) {
    if (const Value* v = Find(parts.top, key)) {
      parts.faults.At(
          *v, key, "a mask is designed from the zone count (zones), not from " + std::string(key));
    }
  }
  for (std::string_view key : {"readings", "repeatability"}) {
    if (const Value* v = Find(parts.top, key)) {
      parts.faults.At(*v, key,
                      "belongs in the sheet of readings; the sheet written with the mask has it");
    }
  }
}

void ReadMaskTest(const SheetParts& parts, MaskSheet& mask) {
  MeasurementSheet& sheet = mask.mirror;
  sheet.testKind = TestKind(
      Choice(parts.faults, Required(parts, "test"), "test", {"foucault", "caustic", "poorman"}));
  const Value* roc = Find(parts.top, "roc");
  const Value* focalLength = Find(parts.top, "focal_length");
  if (roc != nullptr && focalLength != nullptr) {
    parts.faults.At(*focalLength, "focal_length", "give either roc or focal_length, not both");
  }
  if (roc == nullptr && focalLength == nullptr) {
    parts.faults.At(0, "roc", "missing; give the radius of curvature or focal_length");
  }
  sheet.roc = roc != nullptr ? PositiveLength(parts, *roc, "roc")
                             : 2.0L * PositiveLength(parts, *focalLength, "focal_length");
  if (const Value* k0 = Find(parts.top, "target_conic")) {
    sheet.targetConic = Number(parts.faults, *k0, "target_conic");
  }
  const Value& source = Required(parts, "source");
  sheet.sourceLine = LineOf(source);
  if (source.is_string()) {
    mask.sourceFixedAtRoc = Choice(parts.faults, source, "source", {"moving", "fixed"}) == 1;
    sheet.sourceMode = mask.sourceFixedAtRoc ? SourceMode::fixed : SourceMode::moving;
    sheet.sourceDistance = mask.sourceFixedAtRoc ? sheet.roc : 0.0L;
  } else {
    sheet.sourceMode = SourceMode::fixed;
    sheet.sourceDistance = PositiveLength(parts, source, "source");
  }
  if (const Value* scale = Find(parts.top, "scale")) {
    sheet.decreasing = Choice(parts.faults, *scale, "scale", {"increasing", "decreasing"}) == 1;
  }
  if (const Value* zero = Find(parts.top, "micrometer_zero")) {
    mask.micrometerZero = Number(parts.faults, *zero, "micrometer_zero");
  }
}

void ReadMaskZones(const SheetParts& parts, MaskSheet& mask) {
  if (const Value* rule = Find(parts.top, "zone_radius")) {
    mask.rule = ZoneRadiusRule(Choice(parts.faults, *rule, "zone_radius", kZoneRadiusRuleNames));
  }
  if (const Value* zones = Find(parts.top, "zones")) {
    if (zones->is_string()) {
      Choice(parts.faults, *zones, "zones", {"odd"});
      mask.oddCount = true;
    } else {
      const ExtReal n = Number(parts.faults, *zones, "zones");
      if (n != std::floor(n)) parts.faults.At(*zones, "zones", "must be a whole number or \"odd\"");
      const int least = 2;
      if (n < ExtReal(least) || n > ExtReal(kMaxZones)) {
        parts.faults.At(*zones, "zones",
                        "not in " + std::to_string(least) + " .. " + std::to_string(kMaxZones));
      }
      mask.zones = int(n);
    }
  }
  if (const Value* central = Find(parts.top, "central_zone")) {
    mask.centralZone = Flag(parts.faults, *central, "central_zone");
  }
}

void ReadMaskCut(const SheetParts& parts, MaskSheet& mask) {
  if (const Value* opening = Find(parts.top, "opening")) {
    mask.style = OpeningStyle(Choice(parts.faults, *opening, "opening", {"sector", "chord"}));
  }
  const Value* angle = Find(parts.top, "sector_angle");
  const Value* height = Find(parts.top, "chord_height");
  if (angle != nullptr) {
    if (mask.style != OpeningStyle::sector) {
      parts.faults.At(*angle, "sector_angle", "only for opening = \"sector\"");
    }
    mask.sectorHalfAngle = Number(parts.faults, *angle, "sector_angle");
    if (!(mask.sectorHalfAngle > 0.0L && mask.sectorHalfAngle < 90.0L)) {
      parts.faults.At(*angle, "sector_angle", "the half angle in degrees, above 0 and below 90");
    }
  }
  if (height != nullptr) {
    if (mask.style != OpeningStyle::chord) {
      parts.faults.At(*height, "chord_height", "only for opening = \"chord\"");
    }
    mask.chordHalfHeight = PositiveLength(parts, *height, "chord_height");
    if (!(mask.chordHalfHeight < mask.mirror.outerRadius)) {
      parts.faults.At(*height, "chord_height", "must be below the mirror's radius");
    }
  }
  if (const Value* bevel = Find(parts.top, "bevel")) {
    const ExtReal value = Number(parts.faults, *bevel, "bevel");
    if (value < 0.0L) parts.faults.At(*bevel, "bevel", "must not be below 0");
    mask.bevel = value * parts.unit;
  }
  mask.paper = mask.inches ? PaperSize::letter : PaperSize::a4;
  if (const Value* paper = Find(parts.top, "paper")) {
    mask.paper = PaperSize(Choice(parts.faults, *paper, "paper", {"a4", "letter"}));
  }
}
// The session's log: its date (TOML's own date or a quoted one), notes, work
// and polishing minutes, all optional.
void ReadSession(const SheetParts& parts, MeasurementSheet& sheet) {
  SessionLog& log = sheet.session;
  if (const Value* date = Find(parts.top, "date")) {
    const std::string text =
        date->is_string() ? Text(parts.faults, *date, "date") : parts.faults.SourceText(*date);
    if (!date->is_string() && KindOf(*date) != "a date or time") {
      parts.faults.At(*date, "date", "expected a date, found " + std::string(KindOf(*date)));
    }
    if (!IsIsoDate(text)) {
      parts.faults.At(*date, "date",
                      "\"" + text + "\" is not an ISO 8601 date (YYYY-MM-DD or YYYY-MM-DDTHH:MM)");
    }
    log.date = text;
  }
  if (const Value* notes = Find(parts.top, "notes")) {
    log.notes = OneLineText(parts.faults, *notes, "notes");
  }
  if (const Value* work = Find(parts.top, "work"))
    log.work = OneLineText(parts.faults, *work, "work");
  if (const Value* minutes = Find(parts.top, "minutes")) {
    log.minutes = Number(parts.faults, *minutes, "minutes");
    if (*log.minutes < 0.0L) parts.faults.At(*minutes, "minutes", "must be 0 or above");
  }
}

}  // namespace

bool IsSheetFileName(std::string_view path) {
  constexpr std::string_view kSuffix = ".toml";
  if (path.size() < kSuffix.size()) return false;
  const std::string_view end = path.substr(path.size() - kSuffix.size());
  // In any case: a sheet saved as S.TOML is still a sheet.
  for (std::size_t i = 0; i < kSuffix.size(); ++i) {
    const char c = end[i] >= 'A' && end[i] <= 'Z' ? char(end[i] - 'A' + 'a') : end[i];
    if (c != kSuffix[i]) return false;
  }
  return true;
}

MeasurementSheet ParseSheet(std::string_view bytes, const std::string& path) {
  const TomlSourceText source(bytes);
  const Faults faults(path, source);
  const Table top = ParseToml(bytes, source, faults);
  RejectUnknownKeys(faults, top, kSheetKeys, "");

  SheetParts parts{faults, top};
  MeasurementSheet sheet;
  sheet.title = OneLineText(faults, Required(parts, "title"), "title");
  if (const Value* units = Find(top, "units")) {
    sheet.unitsGiven = true;
    sheet.inches = Choice(faults, *units, "units", {"mm", "in"}) == 1;
    parts.unit = sheet.inches ? kMmPerInch : 1.0L;
  }
  sheet.unit = parts.unit;
  ReadMirror(parts, sheet);
  ReadSetUp(parts, sheet);
  ReadZones(parts, sheet);
  ReadSets(parts, sheet);
  ReadSession(parts, sheet);
  return sheet;
}

namespace {

// The bytes of the sheet at path, up to one past the largest sheet read.
std::string SheetBytes(const std::string& path, Diagnostics* diagnostics) {
  std::ifstream in(FileSystemPath(path), std::ios::binary);
  const int why = errno;
  std::error_code ignored;
  const bool directory = std::filesystem::is_directory(FileSystemPath(path), ignored);
  if (!in || directory) {
    if (diagnostics != nullptr) {
      diagnostics->Error(0, directory ? "is a directory, not a measurement sheet"
                                      : "cannot be opened: " + std::string(std::strerror(why)));
    }
    throw FatalMessage(path + " not found.");
  }
  std::string bytes;
  bytes.resize(kMaxSheetBytes + 1);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  return bytes;
}

}  // namespace

MeasurementSheet ReadSheet(const std::string& path, Diagnostics* diagnostics) {
  return ParseSheet(SheetBytes(path, diagnostics), path);
}

MaskSheet ParseMaskSheet(std::string_view bytes, const std::string& path) {
  const TomlSourceText source(bytes);
  const Faults faults(path, source);
  const Table top = ParseToml(bytes, source, faults);
  SheetParts parts{faults, top};
  RejectReadingKeys(parts);
  RejectUnknownKeys(faults, top, kMaskSheetKeys, "");

  MaskSheet mask;
  if (const Value* title = Find(top, "title")) {
    mask.mirror.title = OneLineText(faults, *title, "title");
    mask.titleGiven = true;
  }
  if (const Value* units = Find(top, "units")) {
    mask.inches = Choice(faults, *units, "units", {"mm", "in"}) == 1;
    parts.unit = mask.unit();
  }
  ReadMirror(parts, mask.mirror);
  ReadMaskTest(parts, mask);
  ReadMaskZones(parts, mask);
  ReadMaskCut(parts, mask);
  return mask;
}

MaskSheet ReadMaskSheet(const std::string& path, Diagnostics* diagnostics) {
  return ParseMaskSheet(SheetBytes(path, diagnostics), path);
}

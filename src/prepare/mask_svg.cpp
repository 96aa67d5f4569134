// Drawing the mask, its table and its pin-stick strip in millimetres, and
// laying the drawing out on pages with rulers to check the printer's scale.
#include "prepare/mask_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "model/optical_units.h"
#include "text/xml_text.h"

namespace {

constexpr ExtReal kLine = 0.25L;      // stroke of cut lines, mm
constexpr ExtReal kThin = 0.15L;      // stroke of marks, mm
constexpr ExtReal kTextSize = 3.2L;   // mm, about 9 points
constexpr ExtReal kRowHeight = 4.6L;  // table rows, mm
constexpr ExtReal kHeading = 19.0L;   // the title lines above the mask, mm
constexpr ExtReal kStripGap = 4.0L;   // between the mask and the strip, mm
constexpr ExtReal kStripWidth = 12.0L;
// DrawMask counts this allowance into the drawing's width, and the tiling follows that width.
// Strip labels that grow longer than this may run past the last tile's clip, so change the two
// together.
constexpr ExtReal kStripLabels = 15.0L;  // its labels, right of it

// Fixed-point text for SVG attributes and labels. Four decimals resolve a tenth of a micrometre
// when x is in millimetres; arc and circle radii ask for seven, so that rounding disturbs the
// curve less.
std::string Num(ExtReal x, int decimals = 4) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, x);
  std::string s = text;
  // A tiny negative coordinate such as -0.00001 prints as -0.0000 at the default four decimals; it
  // is written as plain zero instead.
  if (s == "-0.0000") s = "0.0000";
  return s;
}

// A position in millimetres with y growing downwards, as in SVG, so code that goes up the sheet
// subtracts from y.
struct Point {
  ExtReal x = 0.0L;
  ExtReal y = 0.0L;
};

// `extra` is pasted raw inside the tag after the last attribute, so it must start with a space and
// hold complete attributes, as the dash pattern in Page does.
std::string Line(Point a, Point b, ExtReal width, const std::string& extra = "") {
  return "<line x1=\"" + Num(a.x) + "\" y1=\"" + Num(a.y) + "\" x2=\"" + Num(b.x) + "\" y2=\"" +
         Num(b.y) + "\" stroke=\"#000\" stroke-width=\"" + Num(width, 2) + "\"" + extra + "/>\n";
}

// `at` is the baseline point, not the middle of the letters; callers that want text level with a
// mark add a small amount to y. The text is escaped here, so callers pass it plain.
std::string Text(Point at, const std::string& text, ExtReal size, const char* anchor = "start") {
  return "<text x=\"" + Num(at.x) + "\" y=\"" + Num(at.y) + "\" font-size=\"" + Num(size, 2) +
         "\" text-anchor=\"" + anchor + "\">" + XmlEscape(text) + "</text>\n";
}

std::string Circle(Point c, ExtReal r, const char* kind, ExtReal width, bool dashed) {
  return "<circle class=\"" + std::string(kind) + "\" cx=\"" + Num(c.x) + "\" cy=\"" + Num(c.y) +
         "\" r=\"" + Num(r, 7) + "\" fill=\"none\" stroke=\"#000\" stroke-width=\"" +
         Num(width, 2) + "\"" + (dashed ? " stroke-dasharray=\"2 1.5\"" : "") + "/>\n";
}

// The path command for a circular arc from the current point. The large-arc flag is fixed at 0, so
// the arc must span less than half a turn. With y pointing down, sweep 1 runs clockwise on the
// page and 0 anticlockwise.
std::string Arc(ExtReal r, bool sweep, Point to) {
  return " A " + Num(r, 7) + " " + Num(r, 7) + " 0 0 " + (sweep ? "1 " : "0 ") + Num(to.x) + " " +
         Num(to.y);
}

// The outline of one opening on the side `s` (+1 right, -1 left) of the
// centre c, as an SVG path.
std::string SectorOpening(Point c, const MaskOpening& o, ExtReal alpha, ExtReal s) {
  const ExtReal cs = std::cos(alpha);
  const ExtReal sn = std::sin(alpha);
  // `side` is -1 for the upper ray of the sector and +1 for the lower one, while `s` mirrors the
  // whole shape across the vertical through the centre.
  auto at = [&](ExtReal r, ExtReal side) { return Point{c.x + s * r * cs, c.y + side * r * sn}; };
  const bool right = s > 0.0L;
  std::string d = "M " + Num(at(o.r1, -1.0L).x) + " " + Num(at(o.r1, -1.0L).y);
  d += " L " + Num(at(o.r2, -1.0L).x) + " " + Num(at(o.r2, -1.0L).y);
  // Going from the upper ray to the lower is clockwise on the right and anticlockwise on the left,
  // hence the sweep is `right`. The inner arc returns upwards and takes the opposite sweep.
  d += Arc(o.r2, right, at(o.r2, 1.0L));
  d += " L " + Num(at(o.r1, 1.0L).x) + " " + Num(at(o.r1, 1.0L).y);
  // With r1 = 0 both inner corners fall on the centre, so the shape is a wedge and needs no inner
  // arc.
  if (o.r1 > 0.0L) d += Arc(o.r1, !right, at(o.r1, -1.0L));
  return d + " Z";
}

// An opening between the chords |y| <= h; the innermost of a mirror without
// a hole is one strip through the centre.
std::string ChordOpening(Point c, const MaskOpening& o, ExtReal h, ExtReal s) {
  // Half the length of the chord at height h on the outer circle: r2 = 50 and h = 30 give xo = 40.
  // h must not exceed r2, nor r1 where r1 is above zero, or the square root has a negative
  // argument.
  const ExtReal xo = std::sqrt(o.r2 * o.r2 - h * h);
  const bool right = s > 0.0L;
  if (o.r1 == 0.0L) {
    // The strip already covers both sides, so the right-hand call draws it whole and the left-hand
    // call returns an empty path, which Openings skips. Drawing it twice would double its outline.
    if (!right) return "";
    std::string d = "M " + Num(c.x + xo) + " " + Num(c.y - h);
    // From the upper right corner the path goes clockwise: down the right arc, back along the
    // lower chord, up the left arc, and Z closes it along the upper chord.
    d += Arc(o.r2, true, {c.x + xo, c.y + h});
    d += " L " + Num(c.x - xo) + " " + Num(c.y + h);
    d += Arc(o.r2, true, {c.x - xo, c.y - h});
    return d + " Z";
  }
  const ExtReal xi = std::sqrt(o.r1 * o.r1 - h * h);
  std::string d = "M " + Num(c.x + s * xi) + " " + Num(c.y - h);
  d += " L " + Num(c.x + s * xo) + " " + Num(c.y - h);
  d += Arc(o.r2, right, {c.x + s * xo, c.y + h});
  d += " L " + Num(c.x + s * xi) + " " + Num(c.y + h);
  d += Arc(o.r1, !right, {c.x + s * xi, c.y - h});
  return d + " Z";
}

std::string UnitName(const MaskSheet& sheet) { return sheet.inches ? "in" : "mm"; }

// The zone's figures written across the top of its ring, on the paper that
// stays: between the openings there, or above the chords.
std::string RingLabel(const MaskDesign& design, const MaskOpening& o, Point c) {
  const MaskSheet& sheet = design.sheet;
  const ExtReal unit = sheet.unit();
  const int d = sheet.inches ? 3 : 2;
  const ExtReal from =
      sheet.style == OpeningStyle::chord ? std::max(o.r1, design.chordHalfHeight) : o.r1;
  // The label sits halfway up the paper between `from` and r2, and 0.7 mm lowers the baseline so
  // that the 2 mm letters straddle that height. For chords at 10 mm, r1 = 0 and r2 = 40 the middle
  // is 25 mm above the centre and the baseline 24.3 mm.
  const ExtReal y = c.y - (from + o.r2) * 0.5L + 0.7L;
  const std::string text = std::to_string(o.number) + ": " + Num(o.r1 / unit, d) + " - " +
                           Num(o.r2 / unit, d) + ", r " + Num(o.radius / unit, d) + ", reads " +
                           Num(o.reading / unit, design.readingDecimals) + " " + UnitName(sheet);
  return Text({c.x, y}, text, 2.0L, "middle");
}

std::string Openings(const MaskDesign& design, Point c) {
  const MaskSheet& sheet = design.sheet;
  const ExtReal alpha = sheet.sectorHalfAngle * std::numbers::pi_v<ExtReal> / 180.0L;
  // Fill and stroke are set on the group and inherited by the paths. The group is closed before
  // the numbers and ticks are added, otherwise the text would turn grey with a black outline.
  std::string out = "<g class=\"openings\" fill=\"#d0d0d0\" stroke=\"#000\" stroke-width=\"" +
                    Num(kLine, 2) + "\">\n";
  for (const MaskOpening& o : design.openings) {
    for (ExtReal s : {1.0L, -1.0L}) {
      const std::string d = sheet.style == OpeningStyle::sector
                                ? SectorOpening(c, o, alpha, s)
                                : ChordOpening(c, o, design.chordHalfHeight, s);
      if (!d.empty()) out += "<path d=\"" + d + "\"/>\n";
    }
  }
  out += "</g>\n";
  // The zone number in each opening, and a tick across the diameter at the
  // radius the zone's reading stands for.
  for (const MaskOpening& o : design.openings) {
    for (ExtReal s : {1.0L, -1.0L}) {
      // The number goes at the middle of the ring's width on both sides, so a central strip drawn
      // as one path still carries its number twice, once on each half.
      const ExtReal mid = c.x + s * (o.r1 + o.r2) * 0.5L;
      out += Text({mid, c.y - 2.4L}, std::to_string(o.number), kTextSize, "middle");
      out += Line({c.x + s * o.radius, c.y - 1.5L}, {c.x + s * o.radius, c.y + 1.5L}, kThin);
    }
    out += RingLabel(design, o, c);
  }
  return out;
}

std::string Circles(const MaskDesign& design, Point c) {
  const ExtReal a = design.sheet.mirror.outerRadius;
  const ExtReal r0 = design.sheet.mirror.innerRadius;
  std::string out = Circle(c, design.outline, "outline", kLine, false);
  // The optical edge gets its own dashed circle when the outline lies outside it; when the two
  // coincide the outline alone marks it.
  if (design.outline > a) out += Circle(c, a, "optical-edge", kThin, true);
  for (ExtReal e : design.edges) {
    // Edges at the centre or at the mirror's rim are left out: the first has no circle to draw,
    // the second is already drawn as the optical edge or the outline.
    if (e > 0.0L && e < a) out += Circle(c, e, "zone-edge", kThin, false);
  }
  // When the first zone starts at the hole's rim, the loop above has drawn that circle. `edges`
  // must not be empty for a mirror with a hole, since front() is read here.
  if (r0 > 0.0L && r0 < design.edges.front()) out += Circle(c, r0, "hole", kThin, true);
  out += Line({c.x - 3.0L, c.y}, {c.x + 3.0L, c.y}, kThin);
  out += Line({c.x, c.y - 3.0L}, {c.x, c.y + 3.0L}, kThin);
  return out;
}

// The zone table under the mask; returns its height.
ExtReal Table(const MaskDesign& design, Point top, std::string& out) {
  const MaskSheet& sheet = design.sheet;
  const ExtReal unit = sheet.unit();
  const bool caustic = sheet.mirror.testKind == TestKind::caustic;
  const bool micrometer = sheet.micrometerZero.has_value();
  const std::string u = UnitName(sheet);
  const int d = design.edgeDecimals;
  const int rd = design.readingDecimals;
  // Offsets are the right-hand ends of the columns, as the text is anchored at its end. The
  // optional columns extend from the last one present: with both, the micrometer column ends at 92
  // + 24 + 26 = 142 mm, inside the 150 mm minimum width that DrawMask sets.
  std::vector<std::pair<ExtReal, std::string>> columns = {
      {8.0L, "zone"}, {48.0L, "edges " + u}, {68.0L, "radius " + u}, {92.0L, "reading " + u}};
  if (caustic) columns.push_back({columns.back().first + 24.0L, "lateral " + u});
  if (micrometer) columns.push_back({columns.back().first + 26.0L, "micrometer"});
  ExtReal y = top.y;
  for (const auto& [x, heading] : columns) out += Text({top.x + x, y}, heading, kTextSize, "end");
  for (const MaskOpening& o : design.openings) {
    y += kRowHeight;
    // Cells are matched to columns by position, so the optional cells must be pushed in the same
    // order as their headings above.
    std::vector<std::string> cells = {std::to_string(o.number),
                                      Num(o.r1 / unit, d) + " .. " + Num(o.r2 / unit, d),
                                      Num(o.radius / unit, d), Num(o.reading / unit, rd)};
    if (caustic) cells.push_back(Num(o.lateral / unit, rd));
    // Lengths are divided by the unit, but the micrometer number is printed just as the design
    // holds it.
    if (micrometer) cells.push_back(Num(o.micrometer, rd));
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out += Text({top.x + columns[i].first, y}, cells[i], kTextSize, "end");
    }
  }
  y += kRowHeight;
  std::string note = "readings relative to zone 1, growing away from the mirror";
  if (micrometer) {
    note += sheet.mirror.decreasing ? "; micrometer numbers falling away from it"
                                    : "; micrometer numbers growing away from it";
  }
  out += Text({top.x, y}, note, kTextSize * 0.85L);
  // Counts the heading, the zone rows and the note at one row height apiece, so five zones give 7
  // x 4.6 = 32.2 mm. DrawMask adds this to the drawing's height, which decides the number of page
  // rows.
  return y - top.y + kRowHeight;
}

// The pin-stick strip: a card laid along a radius of the mirror from its
// centre, marked where each edge (marks across) and each effective radius
// (half marks, "zN") falls, labelled on its right so that a mirror of up to
// 6 inches fits one page with it.
std::string Strip(const MaskDesign& design, Point zero) {
  const ExtReal a = design.sheet.mirror.outerRadius;
  const ExtReal unit = design.sheet.unit();
  const int d = design.edgeDecimals;
  // The card reaches 4 mm beyond the mirror's edge at the top and 4 mm below the centre mark,
  // hence a height of a + 8. Radii are measured upwards from `zero`, so radius e lies at zero.y -
  // e.
  std::string out = "<rect x=\"" + Num(zero.x) + "\" y=\"" + Num(zero.y - a - 4.0L) +
                    "\" width=\"" + Num(kStripWidth) + "\" height=\"" + Num(a + 8.0L) +
                    "\" fill=\"none\" stroke=\"#000\" stroke-width=\"" + Num(kThin, 2) + "\"/>\n";
  const ExtReal right = zero.x + kStripWidth;
  out += Line({zero.x, zero.y}, {right, zero.y}, kLine);
  out += Text({right + 1.0L, zero.y + 1.0L}, "0 centre", kTextSize * 0.8L);
  std::vector<ExtReal> edges = design.edges;
  // The same test as in Circles: a rim that is not the first edge is added in front, so that it
  // gets a mark across the strip too.
  if (design.sheet.mirror.innerRadius > 0.0L && design.sheet.mirror.innerRadius < edges.front()) {
    edges.insert(edges.begin(), design.sheet.mirror.innerRadius);
  }
  for (ExtReal e : edges) {
    // Radius zero has its heavier line and its "0 centre" label already.
    if (e <= 0.0L) continue;
    out += Line({zero.x, zero.y - e}, {right, zero.y - e}, kThin);
    out += Text({right + 1.0L, zero.y - e + 1.0L}, Num(e / unit, d), kTextSize * 0.8L);
  }
  for (const MaskOpening& o : design.openings) {
    out +=
        Line({zero.x, zero.y - o.radius}, {zero.x + kStripWidth * 0.45L, zero.y - o.radius}, kThin);
    // The "z" prefix and smaller type tell a zone's effective radius from an edge, whose label is
    // a bare number in the same column.
    std::string label = "z";
    label += std::to_string(o.number);
    label += ' ';
    label += Num(o.radius / unit, d);
    out += Text({right + 1.0L, zero.y - o.radius + 1.0L}, label, kTextSize * 0.7L);
  }
  out += Text({zero.x, zero.y - a - 6.0L}, "pin-stick strip", kTextSize * 0.9L);
  return out;
}

// The SVG elements in coordinates that start at the top left corner, with the extent Page and
// TilesFor use to place and divide them. Nothing here depends on the paper.
struct Drawing {
  std::string body;
  ExtReal width = 0.0L;
  ExtReal height = 0.0L;
};

// Two lines under the title: the zones, and how the openings are cut.
std::string Subtitle(const MaskDesign& design, ExtReal y) {
  const MaskSheet& s = design.sheet;
  std::string zones =
      "Couder mask: " + std::to_string(design.designedZones) + " zones of equal area";
  if (!s.centralZone) zones += ", the central one covered";
  const std::string cut =
      s.style == OpeningStyle::sector
          ? "Openings +-" + Num(s.sectorHalfAngle, 1) + " deg about the diameter"
          : "Openings between chords " + Num(design.chordHalfHeight / s.unit(), 2) + " " +
                UnitName(s) + " either side of the diameter";
  return Text({0.0L, y}, zones + ".", kTextSize * 0.85L) +
         Text({0.0L, y + 4.0L}, cut + " across the knife-edge. Cut out the shaded openings.",
              kTextSize * 0.85L);
}

Drawing DrawMask(const MaskDesign& design) {
  Drawing drawing;
  const ExtReal ro = design.outline;
  const ExtReal a = design.sheet.mirror.outerRadius;
  // One millimetre is left beside the outline so that its stroke is not clipped at x = 0. The
  // title and the two subtitle lines, with baselines at 5.5, 10.5 and 14.5 mm, must fit within
  // kHeading.
  const Point c{ro + 1.0L, kHeading + ro};
  std::string& out = drawing.body;
  out += Text({0.0L, 5.5L}, design.sheet.mirror.title, kTextSize * 1.5L);
  out += Subtitle(design, 10.5L);
  // SVG paints in document order: the shaded openings go first so that the zone circles and the
  // centre cross stay visible over them.
  out += Openings(design, c);
  out += Circles(design, c);
  // Setting the strip's zero half a radius below the mask's centre centres the card beside the
  // mask, as it extends a + 4 mm up and 4 mm down from that zero.
  const Point zero{c.x + ro + kStripGap, c.y + a * 0.5L};
  out += Strip(design, zero);
  const ExtReal tableHeight = Table(design, {0.0L, c.y + ro + 8.0L}, out);
  // For an outline radius of 76.2 mm the strip starts at x = 157.4 and the width is 184.4 mm,
  // within the 190 mm available on A4. The 150 mm floor keeps room for the table under a small
  // mask.
  drawing.width = std::max(zero.x + kStripWidth + kStripLabels, 150.0L);
  drawing.height = c.y + ro + 8.0L + tableHeight;
  return drawing;
}

// A ruler along the baseline from x: ticks every `step` mm, longer every
// `mid` and `major` ticks, the ends longest.
std::string Ruler(Point start, int ticks, ExtReal step, int mid, int major,
                  const std::string& label) {
  std::string out = Line(start, {start.x + ExtReal(ticks) * step, start.y}, kThin);
  for (int i = 0; i <= ticks; ++i) {
    // Later tests override earlier ones, so their order matters. On the 100 mm ruler tick 50
    // passes through 4 and 5 mm and ends at 6 mm, the mark of the ruler's middle.
    ExtReal h = 2.5L;
    if (i % mid == 0) h = 4.0L;
    if (i % major == 0) h = 5.0L;
    if (2 * i == ticks) h = 6.0L;
    if (i == 0 || i == ticks) h = 8.0L;
    const ExtReal x = start.x + ExtReal(i) * step;
    out += Line({x, start.y}, {x, start.y - h}, kThin);
  }
  out += Text({start.x + ExtReal(ticks) * step + 3.0L, start.y}, label, kTextSize);
  return out;
}

struct Tiling {
  int rows = 1;
  int columns = 1;
  ExtReal areaWidth = 0.0L;  // of each page's part of the drawing
  ExtReal areaHeight = 0.0L;
};

// The number of tiles needed along one direction. n tiles cover n x (area - overlap) + overlap,
// which is solved for n and rounded up: 300 mm on a 190 mm area gives 288 / 178 = 1.62, so 2. The
// area must be larger than the overlap.
int TilesFor(ExtReal length, ExtReal area) {
  if (length <= area) return 1;
  return int(std::ceil((length - kTileOverlap) / (area - kTileOverlap)));
}

std::string Page(const Drawing& drawing, const Tiling& t, const PaperPage& paper, int row,
                 int column) {
  // Pages are numbered along the rows from zero, and the index also sets how far down the document
  // the page stands.
  const int index = row * t.columns + column;
  const ExtReal top = ExtReal(index) * paper.height;
  const Point area{kPageMargin, top + kPageMargin};
  const bool single = t.rows * t.columns == 1;
  // One page centres the drawing across its width; tiles step by the area
  // less the overlap.
  const ExtReal ox = single ? (t.areaWidth - drawing.width) * 0.5L
                            : -ExtReal(column) * (t.areaWidth - kTileOverlap);
  const ExtReal oy = -ExtReal(row) * (t.areaHeight - kTileOverlap);
  // The clip path's id must be unique in the document, because all pages share one SVG; the page
  // index makes it so.
  const std::string id = "tile-" + std::to_string(index + 1);
  std::string out = "<g class=\"page\">\n<clipPath id=\"" + id + "\"><rect x=\"" + Num(area.x) +
                    "\" y=\"" + Num(area.y) + "\" width=\"" + Num(t.areaWidth) + "\" height=\"" +
                    Num(t.areaHeight) + "\"/></clipPath>\n";
  // The clip is on the outer group and the translation on the inner element. The clip rectangle
  // therefore stays fixed on the page while the drawing is shifted under it.
  out += "<g clip-path=\"url(#" + id +
         ")\"><use xlink:href=\"#mask-drawing\" transform=\"translate(" + Num(area.x + ox) + " " +
         Num(area.y + oy) + ")\"/></g>\n";
  // Crop marks just outside each corner of the area.
  const Point corners[] = {area,
                           {area.x + t.areaWidth, area.y},
                           {area.x, area.y + t.areaHeight},
                           {area.x + t.areaWidth, area.y + t.areaHeight}};
  for (const Point& p : corners) {
    // Corners on the left or top edge compare equal to the area's origin and get -1, so both
    // strokes point away from the area. They run from 1 to 5 mm outside it, within the 10 mm
    // margin at the top and sides.
    const ExtReal sx = p.x > area.x ? 1.0L : -1.0L;
    const ExtReal sy = p.y > area.y ? 1.0L : -1.0L;
    out += Line({p.x + sx * 1.0L, p.y}, {p.x + sx * 5.0L, p.y}, kThin);
    out += Line({p.x, p.y + sy * 1.0L}, {p.x, p.y + sy * 5.0L}, kThin);
  }
  const std::string dashes = " stroke-dasharray=\"3 2\"";
  if (column + 1 < t.columns) {
    // The next tile starts one area width less the overlap further along the drawing, which on
    // this page is this very line. Laying its left crop mark here makes the two parts continue
    // each other.
    const ExtReal x = area.x + t.areaWidth - kTileOverlap;
    out += Line({x, area.y}, {x, area.y + t.areaHeight}, kThin, dashes);
    out += Text({x - 1.0L, area.y + 4.0L},
                "overlap: page " + std::to_string(index + 2) + " cut at its left mark, laid here",
                kTextSize * 0.7L, "end");
  }
  if (row + 1 < t.rows) {
    const ExtReal y = area.y + t.areaHeight - kTileOverlap;
    out += Line({area.x, y}, {area.x + t.areaWidth, y}, kThin, dashes);
    // The page below comes a full row of tiles later: with two columns, page 1 has page 3 under
    // it, while its right neighbour is page 2.
    out += Text({area.x + 2.0L, y - 1.0L},
                "overlap: page " + std::to_string(index + 1 + t.columns) +
                    " cut at its top mark, laid here",
                kTextSize * 0.7L);
  }
  // The note, the two rulers and their longest ticks must fit in kRulerBand below this line. The
  // lower ruler's baseline at 30 mm leaves 4 mm of the 34.
  const ExtReal band = area.y + t.areaHeight;
  out += Text({area.x, band + 6.0L}, "print at 100 % (actual size): the ruler must measure 100 mm",
              kTextSize);
  std::string place =
      "page " + std::to_string(index + 1) + " of " + std::to_string(t.rows * t.columns);
  if (!single) {
    place += ": row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
  }
  out += Text({area.x + t.areaWidth, band + 6.0L}, place, kTextSize * 0.85L, "end");
  out += "<g class=\"ruler-mm\">\n" + Ruler({area.x, band + 18.0L}, 100, 1.0L, 5, 10, "100 mm") +
         "</g>\n";
  out += "<g class=\"ruler-in\">\n" +
         Ruler({area.x, band + 30.0L}, 32, kMmPerInch / 8.0L, 4, 8, "4 in") + "</g>\n";
  return out + "</g>\n";
}

}  // namespace

PaperPage PaperOf(PaperSize size) {
  // A size other than letter falls through to A4.
  if (size == PaperSize::letter) return {215.9L, 279.4L};
  return {210.0L, 297.0L};
}

std::string MaskSvg(const MaskDesign& design) {
  const PaperPage paper = PaperOf(design.sheet.paper);
  const Drawing drawing = DrawMask(design);
  Tiling t;
  // What remains after the margins and the ruler band: 190 x 243 mm on A4 and 195.9 x 225.4 mm on
  // Letter. MaskSvg fixes this before it counts the tiles.
  t.areaWidth = paper.width - 2.0L * kPageMargin;
  t.areaHeight = paper.height - 2.0L * kPageMargin - kRulerBand;
  t.columns = TilesFor(drawing.width, t.areaWidth);
  t.rows = TilesFor(drawing.height, t.areaHeight);
  const ExtReal height = paper.height * ExtReal(t.rows * t.columns);
  // Width and height in mm are written with the same digits as the viewBox, so one user unit is
  // one millimetre. Changing one without the other would alter the printed scale.
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"" +
      Num(paper.width, 1) + "mm\" height=\"" + Num(height, 1) + "mm\" viewBox=\"0 0 " +
      Num(paper.width, 1) + " " + Num(height, 1) + "\" font-family=\"sans-serif\">\n";
  out +=
      "<title>" + XmlEscape(design.sheet.mirror.title) + ": Couder mask at actual size</title>\n";
  out += "<style>@page { size: " + Num(paper.width, 1) + "mm " + Num(paper.height, 1) +
         "mm; margin: 0 }</style>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  // Content in defs is not painted by itself; the pages refer to it by the id "mask-drawing", so
  // tiles repeat the reference and not the shapes.
  out += "<defs>\n<g id=\"mask-drawing\">\n" + drawing.body + "</g>\n</defs>\n";
  for (int row = 0; row < t.rows; ++row) {
    for (int column = 0; column < t.columns; ++column) {
      out += Page(drawing, t, paper, row, column);
    }
  }
  return out + "</svg>\n";
}

// The Couder mask drawn at 1:1 as an SVG document whose user unit is the
// millimetre, laid out on pages of A4 or Letter paper for printing.
#pragma once

#include <string>

#include "prepare/mask_design.h"

// A sheet of paper, mm.
struct PaperPage {
  ExtReal width = 210.0L;
  ExtReal height = 297.0L;
};

// The paper of the given size, portrait.
PaperPage PaperOf(PaperSize size);

// Margin of the printable area, the band at its foot that holds the rulers
// and the page's note, and the strip by which neighbouring tiles overlap, mm.
inline constexpr ExtReal kPageMargin = 10.0L;
inline constexpr ExtReal kRulerBand = 34.0L;
inline constexpr ExtReal kTileOverlap = 12.0L;

// The SVG document of the mask, lines ended by LF: width and height in mm
// with the matching viewBox, so that it prints at actual size. The drawing,
// defined once (id "mask-drawing"): the title; the outline where the mask is
// cut (the edge plus the bevel) and, with a bevel, the optical edge; every
// zone edge as a <circle> centred on the mirror (the hole's rim too); each
// zone's two openings on the horizontal diameter, the one across the
// knife-edge, as sectors of +-sector_angle or between the chords |y| <= H,
// shaded to cut out, with the zone number and a tick at the effective
// radius; a table of each zone's number, edges, effective radius and
// expected reading (lateral reading, micrometer number); and beside the mask a
// pin-stick strip marked at each edge and effective radius from the centre.
// The pages stand one under the other, as a browser prints them (the
// document asks for the paper size and no margin): one page when the drawing
// fits, else tiles of the drawing that overlap by kTileOverlap, with crop
// marks at the corners of every tile, dashed lines where the next tile is
// laid over, and on every page a 100 mm and a 4 in ruler with the line
// "print at 100 % (actual size): the ruler must measure 100 mm" and the
// page's place among the tiles.
std::string MaskSvg(const MaskDesign& design);

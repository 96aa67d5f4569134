// Reading a measurement sheet: a TOML file that holds the readings as a mirror
// maker takes them (inches or millimetres, relative to a micrometer's zero,
// Couder-mask edges, several reading sets).
#pragma once

#include <string>
#include <string_view>

#include "input/mask_sheet.h"
#include "input/measurement_sheet.h"
#include "runtime/diagnostics.h"

// Sheets are told from classic measurement files by the name alone: it ends
// in ".toml", in any case (".TOML" too).
bool IsSheetFileName(std::string_view path);

// Reads and checks the sheet at path and converts every length to mm (inches
// are 25.4 mm exactly); zone radii come from the sheet's radii, or from its mask
// edges by its zone_radius rule. Readings stay as written (own zero, own
// direction); CombineSheet turns them into the readings of a reduction.
// Prints nothing.
//
// Throws FatalMessage "<path> not found." when the file cannot be opened (as
// for a classic file), and SheetError, one line naming path, line and key, for
// every fault of the sheet, in the form of the run's remarks ("FILE:LINE:
// error: KEY: what", control characters shown as \xNN): larger than 1 MB, nested too deeply, not
// valid TOML, an unknown key (with the nearest known key suggested), a missing key, a value of the
// wrong type or outside its choices, a number out of range, a count of readings that does not match
// the zones, radii or edges that do not increase, a zone in the hole or beyond the edge, a key that
// the rest of the sheet leaves without effect (scale with absolute readings, zone_radius with
// radii, lateral readings outside the caustic test, repeatability with several sets). A sheet that
// cannot be opened is also said on `diagnostics`, when given, with the cause, as for a classic
// file.
MeasurementSheet ReadSheet(const std::string& path, Diagnostics* diagnostics = nullptr);

// The same for the bytes of a sheet already read; path only names it in
// messages.
MeasurementSheet ParseSheet(std::string_view bytes, const std::string& path);

// Reads the sheet at path that describes a mirror about to be tested, for
// designing its mask: the keys of a measurement sheet that describe the mirror
// and the test (title, now optional; units, diameter, hole, test, source, roc
// or focal_length, scale, zone_radius, target_conic) and those of the mask
// (zones, central_zone, opening, sector_angle, chord_height, bevel, paper,
// micrometer_zero). Lengths come back in mm except micrometerZero, which
// stays in the sheet's units. Throws as ReadSheet does; [[set]] tables,
// radii and edges are faults of their own, since the mask gives the zones.
MaskSheet ReadMaskSheet(const std::string& path, Diagnostics* diagnostics = nullptr);

// The same for the bytes of a sheet already read; path only names it in
// messages.
MaskSheet ParseMaskSheet(std::string_view bytes, const std::string& path);

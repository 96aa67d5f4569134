// zonal --mask: a sheet that describes a mirror and its test turned into the
// Couder mask to print and the sheet to fill in at the stand.
#pragma once

#include <string>
#include <string_view>

#include "driver/options.h"

// The files --mask writes into the output directory.
inline constexpr std::string_view kMaskFileName = "mask.svg";
inline constexpr std::string_view kSheetTemplateFileName = "sheet.toml";

// Reads the sheet at path (ReadMaskSheet), designs the mask (DesignMask) and
// writes mask.svg (MaskSvg) and sheet.toml (SheetTemplate) into the output
// directory of the options as one set: both are written to temporary files
// and renamed over their names only when both are complete, so a failure
// while they are designed or written leaves both names as they were. Prints on the console the
// zones and the names of the files written. Returns 0. Faults of the sheet or of the design arrive
// as SheetError, a sheet that cannot be opened as FatalMessage (after its remark on standard
// error), and a sheet that an output would replace as FatalMessage too, before anything is written;
// I/O failures as runtime errors.
int WriteMaskFiles(const std::string& path, const RunOptions& options);

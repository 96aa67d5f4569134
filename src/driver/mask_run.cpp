// The mask run: read, design, write both files as one set.
#include "driver/mask_run.h"

#include <filesystem>
#include <system_error>

#include "input/sheet_reader.h"
#include "prepare/mask_design.h"
#include "prepare/mask_svg.h"
#include "prepare/sheet_template.h"
#include "runtime/console.h"
#include "runtime/diagnostics.h"
#include "runtime/fatal_message.h"
#include "runtime/file_system_path.h"
#include "runtime/safe_output_file.h"

namespace {

// True when the output would replace the sheet being read, as
// `zonal --mask sheet.toml` would in the sheet's own directory.
bool SameFile(const std::string& input, const std::string& output) {
  // The files themselves are compared, not the spelling of their names, so ./sheet.toml or a link
  // to the sheet is caught too. An output that does not exist yet counts as different, and the
  // error argument keeps the call from throwing for it.
  std::error_code error;
  return std::filesystem::equivalent(FileSystemPath(input), FileSystemPath(output), error);
}

void WriteAll(SafeOutputFile& file, const std::string& text) {
  file.Write(text.data(), text.size());
}

}  // namespace

int WriteMaskFiles(const std::string& path, const RunOptions& options) {
  Diagnostics diagnostics(path);
  const MaskSheet sheet = ReadMaskSheet(path, &diagnostics);
  const std::string svgPath = OutputPath(options, kMaskFileName);
  const std::string sheetPath = OutputPath(options, kSheetTemplateFileName);
  for (const std::string& output : {svgPath, sheetPath}) {
    if (SameFile(path, output)) {
      diagnostics.Error(
          0, "writing " + output + " would replace this sheet; rename it or give -o DIR");
      throw FatalMessage(path + " would be replaced by the mask's output.");
    }
  }
  // The design and both texts are finished in memory before either output object is created, so a
  // fault in the design ends the work with no temporary file made.
  const MaskDesign design = DesignMask(sheet, path);
  const std::string svg = MaskSvg(design);
  const std::string toml = SheetTemplate(design);

  SafeOutputFile svgFile(svgPath);
  SafeOutputFile sheetFile(sheetPath);
  WriteAll(svgFile, svg);
  WriteAll(sheetFile, toml);
  // Neither commit may move above a write: with the mask committed early, a failed write of the
  // sheet would leave a new mask beside an old sheet.
  svgFile.Commit();
  sheetFile.Commit();

  // Reached only once both commits have returned, so the names printed belong to files already in
  // place.
  ConsoleWriteLine(design.sheet.mirror.title + ": a Couder mask of " +
                   std::to_string(design.openings.size()) + " zones to read");
  ConsoleWriteLine("Mask to print at 100 %: " + svgPath);
  ConsoleWriteLine("Sheet to fill in at the stand: " + sheetPath);
  return 0;
}

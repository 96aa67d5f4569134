// The file first, so that the picture is kept whichever way it is shown.
#include "display/raster_presenter.h"

#include "display/sdl_window.h"
#include "picture/png_file.h"
#include "runtime/console.h"

void PresentRaster(const Raster& raster, std::string_view caption, const std::string& pngPath,
                   std::string_view noWindowLine, std::string_view waitPrompt, bool interactive) {
  SaveRasterAsPng(raster, pngPath);
  if (interactive && ShowRasterInWindow(raster, caption)) return;
  ConsoleWriteLine(noWindowLine);
  if (interactive) WaitForEnter(waitPrompt);
}

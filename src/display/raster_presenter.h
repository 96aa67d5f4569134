// Putting a finished picture in front of the user: always as a PNG file, and
// in a window where there is a display to show one on.
#pragma once

#include <string>
#include <string_view>

#include "picture/raster.h"

// Saves raster as a PNG file at pngPath (SaveRasterAsPng), then shows it with
// ShowRasterInWindow(raster, caption) and waits as that describes. Without a
// display it writes noWindowLine on the console and waits for Enter there,
// with waitPrompt on standard error when standard input is a terminal
// (WaitForEnter(waitPrompt)). Not interactive (a batch run), it neither opens
// a window nor waits: it saves the file and writes noWindowLine. Failures of
// the file or of standard input end the run with a runtime error.
void PresentRaster(const Raster& raster, std::string_view caption, const std::string& pngPath,
                   std::string_view noWindowLine, std::string_view waitPrompt = {},
                   bool interactive = true);

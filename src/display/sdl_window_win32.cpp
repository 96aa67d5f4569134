// The picture window on Windows: not there yet, so the presenter saves the
// picture and says so, as on a machine without a display.
#include "display/sdl_window.h"

bool ShowRasterInWindow(const Raster&, std::string_view) { return false; }

// The files a run writes in its directory: the tables and the picture.
#pragma once

#include <string_view>

// The plot file: every table of the run as tab-separated text. The summary's
// last line names it.
inline constexpr std::string_view kPlotFileName = "MIRROR.GGP";

// The deviation plot as a PNG picture, saved by every run that draws it.
inline constexpr std::string_view kPictureFileName = "MIRROR.PNG";

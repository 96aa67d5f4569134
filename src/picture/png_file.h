// The raster as a PNG image: 640 x 480 pixels of 4-bit indexed colour whose
// palette is the standard 16 colours, so the file holds exactly the indices
// that were drawn.
#pragma once

#include <string>
#include <vector>

#include "picture/raster.h"

// The bytes of the PNG image of raster, encoded by libpng with the program's
// floating-point traps masked. libpng can fail here only for want of memory,
// which ends the run as a heap overflow (runtime error 203).
std::vector<unsigned char> EncodePng(const Raster& raster);

// Writes EncodePng(raster) to the file at path through a SafeOutputFile: the
// picture replaces what was at path in one step once it is written whole. A
// file that cannot be created, written, closed or renamed ends the run with a
// runtime error that names the operating system's error number, and leaves
// path as it was.
void SaveRasterAsPng(const Raster& raster, const std::string& path);

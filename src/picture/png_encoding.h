// One libpng encoder for every picture the program writes: the deviation plot
// as 4-bit indexed colour and the test images as 8-bit grey.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/raster.h"

// What libpng needs to know of a picture, and where its rows come from.
struct PngPicture {
  int width = 0;
  int height = 0;
  int bitDepth = 8;
  // With a palette the picture is indexed colour, else greyscale.
  const PaletteColour* palette = nullptr;
  int paletteSize = 0;
  int compressionLevel = 6;
  std::size_t rowBytes = 0;
  // Fills `row` (rowBytes long) with the packed pixels of line y. A plain
  // function, because libpng may leave the encoder by longjmp.
  void (*fillRow)(const void* source, int y, unsigned char* row) = nullptr;
  const void* source = nullptr;
};

// The bytes of the PNG file, encoded into a buffer of `capacity` bytes with the
// program's floating-point traps masked. A picture that does not fit, or a
// libpng failure (for want of memory), ends the run as a heap overflow
// (runtime error 203) with `what` in the message.
std::vector<unsigned char> EncodePngPicture(const PngPicture& picture, std::size_t capacity,
                                            const char* what);

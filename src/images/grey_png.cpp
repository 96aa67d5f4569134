// Greyscale PNG encoding of a test image.
#include "images/grey_png.h"

#include <cstring>

#include "picture/png_encoding.h"

namespace {

void CopyGreyRow(const void* source, int y, unsigned char* row) {
  const auto& image = *static_cast<const GreyImage*>(source);
  std::memcpy(row, image.pixels.data() + std::size_t(y) * std::size_t(image.width),
              std::size_t(image.width));
}

}  // namespace

std::vector<unsigned char> EncodeGreyPng(const GreyImage& image) {
  PngPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.bitDepth = 8;
  // Smooth shading packs well at a fast level; every run with images pays it.
  picture.compressionLevel = 3;
  picture.rowBytes = std::size_t(image.width);
  picture.fillRow = CopyGreyRow;
  picture.source = &image;
  // Uncompressed rows with their filter bytes and the framing never exceed this.
  const std::size_t capacity =
      std::size_t(image.width + 1) * std::size_t(image.height) * 11 / 10 + 4096;
  return EncodePngPicture(picture, capacity, "an image");
}

// Pictures as plain 24-bit colours, so that a PNG file and what an X server
// holds for a window can be compared pixel by pixel whatever their encodings
// (a 4-bit palette in the file, a true-colour visual on the server).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbPicture {
  int width = 0;  // 0 x 0 with no pixels: nothing could be read
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row after row from the top

  std::uint32_t At(int x, int y) const {
    return rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};

// The picture of a PNG file's bytes, any colour type expanded to RGB (a
// palette through its palette); an empty picture if they are no PNG.
RgbPicture ReadPngPicture(const std::string& bytes);

// The picture of a window dump in X's XWD format as xwd writes it, for a
// true-colour (or direct-colour) image in Z format of 24 or 32 bits per
// pixel, channels scaled to 8 bits through the dump's masks; an empty
// picture for any other dump, or a short one.
RgbPicture ParseXwdPicture(const std::string& bytes);

// "" if `shown` is `saved` enlarged by a whole factor s (each pixel an s x s
// square, s = 1 for the picture as it is), else a description of the first
// difference: the sizes, or the first pixel (row by row) that differs, with
// both colours.
std::string DifferenceFromScaled(const RgbPicture& shown, const RgbPicture& saved);

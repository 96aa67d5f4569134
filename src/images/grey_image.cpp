// Composing grey pictures and labelling them with the raster's font.
#include "images/grey_image.h"

#include <algorithm>
#include <cmath>

#include "picture/bitmap_font.h"

namespace {

// Builds composite pictures in plain pixel buffers: SideBySide sizes one canvas from its parts,
// then writes the labels and pastes the parts through two clipping routines that write straight
// into the caller's image. Nothing is blended, so a later write replaces what lies there.
constexpr std::uint8_t kGround = 24;
constexpr std::uint8_t kLabelLevel = 230;
constexpr int kLabelHeight = 12;

}  // namespace

std::uint8_t GreyLevel(double brightness) {
  const double b = std::clamp(brightness, 0.0, 1.0);
  return std::uint8_t(std::lround(b * 255.0));
}

void Paste(GreyImage& image, const GreyImage& part, int x, int y) {
  for (int j = 0; j < part.height; ++j) {
    if (y + j < 0 || y + j >= image.height) continue;
    for (int i = 0; i < part.width; ++i) {
      if (x + i < 0 || x + i >= image.width) continue;
      image.At(x + i, y + j) = part.At(i, j);
    }
  }
}

void DrawLabel(GreyImage& image, const std::string& text, int x, int y, std::uint8_t level) {
  for (std::size_t c = 0; c < text.size(); ++c) {
    const GlyphRows& glyph = Glyph(static_cast<unsigned char>(text[c]));
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        // The top bit of a row's byte is its leftmost pixel; clear bits are skipped, so the ground
        // shows between the strokes.
        if ((glyph[std::size_t(row)] & (0x80 >> col)) == 0) continue;
        const int px = x + int(c) * 8 + col;
        const int py = y + row;
        if (px >= 0 && px < image.width && py >= 0 && py < image.height) image.At(px, py) = level;
      }
    }
  }
}

GreyImage SideBySide(const std::vector<GreyImage>& parts, const std::vector<std::string>& labels,
                     int gap) {
  // One gap to start with and one after each part leave a margin at both ends: two parts 200 wide
  // with a gap of 8 give 8 + 208 + 208 = 424.
  int width = gap;
  int height = 0;
  for (const GreyImage& p : parts) {
    width += p.width + gap;
    height = std::max(height, p.height);
  }
  GreyImage image(width, height + kLabelHeight + 2 * gap, kGround);
  int x = gap;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k < labels.size()) DrawLabel(image, labels[k], x, gap, kLabelLevel);
    Paste(image, parts[k], x, gap + kLabelHeight);
    x += parts[k].width + gap;
  }
  return image;
}

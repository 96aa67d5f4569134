// Drawing on the palette-index raster: Bresenham lines with a dash pattern,
// rectangles, the current point and 8 x 8 bitmap text.
#include "picture/raster.h"

#include <algorithm>
#include <cstdlib>

#include "picture/bitmap_font.h"

namespace {

constexpr bool PatternBit(int pixelNumber) {
  return ((Raster::kDashPattern >> (15 - pixelNumber % 16)) & 1) != 0;
}

}  // namespace

Raster::Raster() : pixels_(std::size_t(kWidth) * kHeight, 0) {}

void Raster::Plot(int x, int y) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  pixels_[std::size_t(y) * kWidth + std::size_t(x)] = colour_;
}

std::uint8_t Raster::Pixel(int x, int y) const {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
  return pixels_[std::size_t(y) * kWidth + std::size_t(x)];
}

void Raster::Line(int x1, int y1, int x2, int y2) {
  // A line whose end points lie beyond the same screen edge cannot touch the
  // screen; skipping it keeps far-off coordinates cheap.
  if ((x1 < 0 && x2 < 0) || (x1 >= kWidth && x2 >= kWidth) || (y1 < 0 && y2 < 0) ||
      (y1 >= kHeight && y2 >= kHeight)) {
    return;
  }
  // 64-bit error terms: the doubled differences of any two ints fit.
  const long long dx = std::llabs(static_cast<long long>(x2) - x1);
  const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  long long err = dx + dy;
  int x = x1;
  int y = y1;
  for (int n = 0;; ++n) {
    if (lineStyle_ == LineStyle::solid || PatternBit(n)) Plot(x, y);
    if (x == x2 && y == y2) break;
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Raster::Rectangle(int x1, int y1, int x2, int y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

void Raster::MoveTo(int x, int y) {
  currentX_ = x;
  currentY_ = y;
}

void Raster::LineTo(int x, int y) {
  Line(currentX_, currentY_, x, y);
  MoveTo(x, y);
}

void Raster::SetTextJustify(HorizontalJustify horizontal, VerticalJustify vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
}

PixelBox Raster::TextBox(int x, int y, std::string_view text) const {
  const int length = int(std::min(text.size(), std::size_t(kMaxTextCharacters)));
  const bool upward = textDirection_ == TextDirection::upward;
  const int w = upward ? kGlyphSize : kGlyphSize * length;
  const int h = upward ? kGlyphSize * length : kGlyphSize;
  int left = x;
  if (horizontal_ == HorizontalJustify::centre) left = x - w / 2;
  if (horizontal_ == HorizontalJustify::right) left = x - w;
  int top = y;
  if (vertical_ == VerticalJustify::centre) top = y - h / 2;
  if (vertical_ == VerticalJustify::bottom) top = y - h;
  return {left, top, left + w - 1, top + h - 1};
}

void Raster::WriteText(int x, int y, std::string_view text) {
  const PixelBox box = TextBox(x, y, text);
  const int length = textDirection_ == TextDirection::upward
                         ? (box.bottom - box.top + 1) / kGlyphSize
                         : (box.right - box.left + 1) / kGlyphSize;
  for (int i = 0; i < length; ++i) {
    const GlyphRows& glyph = Glyph(static_cast<unsigned char>(text[std::size_t(i)]));
    for (int r = 0; r < kGlyphSize; ++r) {
      for (int c = 0; c < kGlyphSize; ++c) {
        if (((glyph[std::size_t(r)] >> (7 - c)) & 1) == 0) continue;
        if (textDirection_ == TextDirection::horizontal) {
          Plot(box.left + kGlyphSize * i + c, box.top + r);
        } else {
          // A quarter turn counter-clockwise: the glyph's top faces left and
          // its reading direction points up the screen, character after
          // character from the bottom of the box.
          const int cellTop = box.bottom + 1 - kGlyphSize * (i + 1);
          Plot(box.left + r, cellTop + (kGlyphSize - 1 - c));
        }
      }
    }
  }
}

// A 640 x 480 picture of 16-colour palette indices and the drawing state that
// the plot primitives work with: colour, line style, current point, and the
// justification and direction of text in the 8 x 8 bitmap font.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// One entry of the standard 16-colour palette, 8 bits per channel.
struct PaletteColour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// The standard 16 colours by index: 0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey, 8 dark grey, 9 light blue, 10 light green,
// 11 light cyan, 12 light red, 13 light magenta, 14 yellow, 15 white.
inline constexpr std::array<PaletteColour, 16> kPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

enum class LineStyle { solid, dashed };
enum class HorizontalJustify { left, centre, right };
enum class VerticalJustify { bottom, centre, top };
enum class TextDirection { horizontal, upward };

// The cell box of a written text, inclusive pixel bounds (left <= right, top <= bottom).
struct PixelBox {
  int left;
  int top;
  int right;
  int bottom;
};

// The screen. x grows to the right from 0 to MaxX(), y downwards from 0 to
// MaxY(). Every operation draws over what is there; pixels that fall outside
// the screen are dropped, so any coordinates are safe.
//
// A new raster is all black (index 0), with colour 15 (white), line style
// solid, the current point at (0, 0), text justification left/top and text
// direction horizontal.
class Raster {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  // Dash pattern of the dashed style, read from bit 15 down: a set bit draws
  // the pixel. It restarts at the first end point of each line, so dashed grid
  // lines drawn from the same edge line up with one another.
  static constexpr std::uint16_t kDashPattern = 0xF0F0;
  // Cell size of the bitmap font.
  static constexpr int kGlyphSize = 8;
  // Text beyond this many characters is not drawn (it would lie far off the
  // screen anyway); the limit keeps box coordinates within int.
  static constexpr int kMaxTextCharacters = 4096;

  Raster();

  int MaxX() const { return kWidth - 1; }
  int MaxY() const { return kHeight - 1; }

  void SetLineStyle(LineStyle style) { lineStyle_ = style; }
  // Takes the low four bits of index, so every value names a palette entry.
  void SetColour(int index) { colour_ = std::uint8_t(index & 15); }
  LineStyle lineStyle() const { return lineStyle_; }
  int colour() const { return colour_; }

  // Every pixel of the Bresenham line from (x1, y1) to (x2, y2), both end
  // points included, in the current colour and line style. The current point
  // is not changed.
  void Line(int x1, int y1, int x2, int y2);
  // The outline of the rectangle with corners (x1, y1) and (x2, y2): the four
  // lines (x1,y1)-(x2,y1), (x2,y1)-(x2,y2), (x2,y2)-(x1,y2), (x1,y2)-(x1,y1).
  void Rectangle(int x1, int y1, int x2, int y2);
  // Sets the current point without drawing.
  void MoveTo(int x, int y);
  // A line from the current point to (x, y), which becomes the current point.
  void LineTo(int x, int y);

  void SetTextJustify(HorizontalJustify horizontal, VerticalJustify vertical);
  void SetTextStyle(TextDirection direction) { textDirection_ = direction; }

  // Writes text in the current colour; only the set bits of the glyphs are
  // drawn, so what lies under the blank bits stays. Characters outside the
  // printable range 32..126 draw as blanks. See TextBox for where it lands.
  void WriteText(int x, int y, std::string_view text);

  // The cell box that WriteText(x, y, text) fills with the current
  // justification and direction. Horizontal text of n characters is
  // w = 8n wide and h = 8 high; upward text, each glyph turned a quarter turn
  // counter-clockwise and the first character at the bottom, is w = 8 wide and
  // h = 8n high. The box's left edge is x (left), x - w/2 (centre) or x - w
  // (right); its top edge is y (top), y - h/2 (centre) or y - h (bottom). So a
  // left/top text starts at the anchor pixel, a right/bottom one ends on the
  // pixel before it, and a centred one straddles it (w and h are even).
  // Inside each horizontal cell column 7 is blank, and row 7 holds only what
  // hangs below the baseline (g, j, p, q, y, comma, semicolon, underscore).
  PixelBox TextBox(int x, int y, std::string_view text) const;

  // The palette index at (x, y); 0 (black) for a point outside the screen.
  std::uint8_t Pixel(int x, int y) const;
  // All pixels row by row from the top-left corner, kWidth per row.
  std::span<const std::uint8_t> Pixels() const { return pixels_; }

 private:
  void Plot(int x, int y);

  std::vector<std::uint8_t> pixels_;  // kWidth * kHeight, on the heap: 300 KB
  std::uint8_t colour_ = 15;
  LineStyle lineStyle_ = LineStyle::solid;
  int currentX_ = 0;
  int currentY_ = 0;
  HorizontalJustify horizontal_ = HorizontalJustify::left;
  VerticalJustify vertical_ = VerticalJustify::top;
  TextDirection textDirection_ = TextDirection::horizontal;
};

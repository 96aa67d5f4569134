// The raster primitives: lines by pixel, the dash pattern, rectangles, the
// current point, and where justified and turned text lands.
#include "picture/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Point {
  int x;
  int y;
  bool operator==(const Point&) const = default;
};

// Every pixel that is not black, in row-major order.
std::vector<Point> LitPixels(const Raster& raster) {
  std::vector<Point> lit;
  for (int y = 0; y <= raster.MaxY(); ++y) {
    for (int x = 0; x <= raster.MaxX(); ++x) {
      if (raster.Pixel(x, y) != 0) lit.push_back({x, y});
    }
  }
  return lit;
}

bool Contains(const std::vector<Point>& points, Point p) {
  return std::find(points.begin(), points.end(), p) != points.end();
}

// The smallest box holding every pixel of the given colour.
PixelBox InkBox(const Raster& raster, int colour) {
  PixelBox box{raster.MaxX() + 1, raster.MaxY() + 1, -1, -1};
  for (int y = 0; y <= raster.MaxY(); ++y) {
    for (int x = 0; x <= raster.MaxX(); ++x) {
      if (raster.Pixel(x, y) != colour) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

void ExpectBox(const PixelBox& actual, const PixelBox& expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.right, expected.right);
  EXPECT_EQ(actual.bottom, expected.bottom);
}

// The 8 x 8 cell at (left, top) as a picture, '#' for the given colour.
std::vector<std::string> CellPicture(const Raster& raster, int left, int top, int colour) {
  std::vector<std::string> rows;
  for (int y = top; y < top + 8; ++y) {
    std::string row;
    for (int x = left; x < left + 8; ++x) row += raster.Pixel(x, y) == colour ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(RasterTest, StartsBlackWithWhiteSolidLinesOnA640By480Screen) {
  Raster raster;
  EXPECT_EQ(raster.MaxX(), 639);
  EXPECT_EQ(raster.MaxY(), 479);
  EXPECT_EQ(raster.colour(), 15);
  EXPECT_EQ(raster.lineStyle(), LineStyle::solid);
  EXPECT_TRUE(LitPixels(raster).empty());
  raster.Line(3, 4, 3, 4);
  EXPECT_EQ(raster.Pixel(3, 4), 15);
}

TEST(RasterTest, PaletteHoldsTheStandardSixteenColours) {
  const unsigned expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const PaletteColour& c = kPalette[std::size_t(i)];
    EXPECT_EQ((unsigned(c.red) << 16) | (unsigned(c.green) << 8) | c.blue, expected[i]);
  }
}

TEST(RasterTest, ColourKeepsTheLowFourBits) {
  Raster raster;
  raster.SetColour(16 + 9);
  EXPECT_EQ(raster.colour(), 9);
  raster.SetColour(-1);
  EXPECT_EQ(raster.colour(), 15);
}

struct LineCase {
  int x1, y1, x2, y2;
};

// Lines in all eight octants, axis-parallel ones, a single point, and the
// shallow and steep slopes where a wrong error term picks the wrong pixel.
const LineCase kLines[] = {
    {10, 10, 30, 10},     {30, 12, 10, 12},     {10, 10, 10, 40}, {12, 40, 12, 10},
    {5, 5, 5, 5},         {10, 10, 30, 20},     {30, 20, 10, 10}, {10, 10, 20, 30},
    {20, 30, 10, 10},     {10, 30, 30, 20},     {30, 20, 10, 30}, {10, 30, 20, 10},
    {20, 10, 10, 30},     {0, 0, 639, 479},     {0, 479, 639, 0}, {100, 100, 107, 101},
    {100, 100, 101, 107}, {200, 200, 210, 210},
};

TEST(RasterTest, LineLightsEveryBresenhamPixelWithBothEndPoints) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(::testing::Message()
                 << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    Raster raster;
    raster.Line(c.x1, c.y1, c.x2, c.y2);
    const std::vector<Point> lit = LitPixels(raster);
    EXPECT_TRUE(Contains(lit, {c.x1, c.y1}));
    EXPECT_TRUE(Contains(lit, {c.x2, c.y2}));
    const int dx = std::abs(c.x2 - c.x1);
    const int dy = std::abs(c.y2 - c.y1);
    // One pixel per step along the major axis, none doubled.
    ASSERT_EQ(int(lit.size()), std::max(dx, dy) + 1);
    for (const Point& p : lit) {
      // Each pixel lies within half a pixel of the ideal line, measured along
      // the minor axis: |minor error| * major <= major / 2.
      if (dx >= dy) {
        const long long ideal2 =
            2LL * (c.y1 - p.y) * (c.x2 - c.x1) + 2LL * (p.x - c.x1) * (c.y2 - c.y1);
        EXPECT_LE(std::llabs(ideal2), std::max(dx, 1)) << p.x << "," << p.y;
      } else {
        const long long ideal2 =
            2LL * (c.x1 - p.x) * (c.y2 - c.y1) + 2LL * (p.y - c.y1) * (c.x2 - c.x1);
        EXPECT_LE(std::llabs(ideal2), dy) << p.x << "," << p.y;
      }
    }
  }
}

TEST(RasterTest, LineBeyondTheScreenIsClippedPixelByPixel) {
  Raster raster;
  raster.Line(-1000, 10, 1000, 10);
  raster.Line(20, -5000, 20, 30000);
  raster.Line(-32768, -32768, 32767, 32767);  // crosses through the corner at (0, 0)
  raster.Line(-100, -100, -1, 700);           // wholly left of the screen
  raster.Line(700, -100, 2000, 900);          // wholly right of it
  for (int x = 0; x <= raster.MaxX(); ++x) EXPECT_EQ(raster.Pixel(x, 10), 15) << x;
  for (int y = 0; y <= raster.MaxY(); ++y) EXPECT_EQ(raster.Pixel(20, y), 15) << y;
  for (int i = 0; i <= raster.MaxY(); ++i) EXPECT_EQ(raster.Pixel(i, i), 15) << i;
  EXPECT_EQ(int(LitPixels(raster).size()), 640 + 480 + 480 - 3);
}

TEST(RasterTest, DashedLineShowsFourOnFourOffFromItsFirstEndPoint) {
  Raster raster;
  raster.SetLineStyle(LineStyle::dashed);
  raster.Line(0, 0, 39, 0);    // left to right
  raster.Line(39, 1, 0, 1);    // right to left: the pattern starts at x = 39
  raster.Line(5, 100, 5, 60);  // upwards, as the grid lines are drawn
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const bool on = i % 8 < 4;
    EXPECT_EQ(raster.Pixel(i, 0), on ? 15 : 0);
    EXPECT_EQ(raster.Pixel(39 - i, 1), on ? 15 : 0);
    EXPECT_EQ(raster.Pixel(5, 100 - i), on ? 15 : 0);
  }
  // The last pixel of a dashed line falls where the pattern puts it.
  EXPECT_EQ(raster.Pixel(39, 0), 0);
}

TEST(RasterTest, DashPatternRestartsOnEveryLineOfAPath) {
  Raster raster;
  raster.SetLineStyle(LineStyle::dashed);
  raster.MoveTo(0, 50);
  raster.LineTo(5, 50);   // pixels 0..5: on for 0..3
  raster.LineTo(12, 50);  // starts again at 5: on for 5..8
  for (int x = 0; x <= 12; ++x) {
    const bool on = x <= 3 || (x >= 5 && x <= 8);
    EXPECT_EQ(raster.Pixel(x, 50), on ? 15 : 0) << x;
  }
}

TEST(RasterTest, RectangleDrawsItsOutlineOnly) {
  Raster raster;
  raster.SetColour(4);
  raster.Rectangle(5, 5, 634, 467);
  const std::vector<Point> lit = LitPixels(raster);
  EXPECT_EQ(int(lit.size()), 2 * 630 + 2 * 461);
  for (const Point& p : lit) {
    EXPECT_TRUE(p.x == 5 || p.x == 634 || p.y == 5 || p.y == 467) << p.x << "," << p.y;
    EXPECT_EQ(raster.Pixel(p.x, p.y), 4);
  }
  for (Point corner : {Point{5, 5}, Point{634, 5}, Point{634, 467}, Point{5, 467}}) {
    EXPECT_TRUE(Contains(lit, corner));
  }
}

TEST(RasterTest, LineToDrawsFromTheCurrentPointAndMovesIt) {
  Raster raster;
  raster.MoveTo(10, 10);
  EXPECT_TRUE(LitPixels(raster).empty());
  raster.LineTo(20, 10);
  raster.LineTo(20, 15);
  raster.Line(100, 100, 110, 100);  // leaves the current point alone
  raster.LineTo(30, 15);
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(raster.Pixel(x, 10), 15) << x;
  for (int y = 10; y <= 15; ++y) EXPECT_EQ(raster.Pixel(20, y), 15) << y;
  for (int x = 20; x <= 30; ++x) EXPECT_EQ(raster.Pixel(x, 15), 15) << x;
  EXPECT_EQ(int(LitPixels(raster).size()), 11 + 5 + 10 + 11);
}

struct JustifyCase {
  HorizontalJustify horizontal;
  VerticalJustify vertical;
  int cellLeft;  // expected left edge of the cell box for an anchor at (300, 200)
  int cellTop;
};

// "FL" is 16 x 8 horizontally and 8 x 16 upwards. Left/top starts at the
// anchor, centre straddles it, right/bottom ends on the pixel before it.
const JustifyCase kHorizontalText[] = {
    {HorizontalJustify::left, VerticalJustify::top, 300, 200},
    {HorizontalJustify::centre, VerticalJustify::top, 292, 200},
    {HorizontalJustify::right, VerticalJustify::top, 284, 200},
    {HorizontalJustify::left, VerticalJustify::centre, 300, 196},
    {HorizontalJustify::centre, VerticalJustify::centre, 292, 196},
    {HorizontalJustify::right, VerticalJustify::centre, 284, 196},
    {HorizontalJustify::left, VerticalJustify::bottom, 300, 192},
    {HorizontalJustify::centre, VerticalJustify::bottom, 292, 192},
    {HorizontalJustify::right, VerticalJustify::bottom, 284, 192},
};

const JustifyCase kUpwardText[] = {
    {HorizontalJustify::left, VerticalJustify::top, 300, 200},
    {HorizontalJustify::centre, VerticalJustify::top, 296, 200},
    {HorizontalJustify::right, VerticalJustify::top, 292, 200},
    {HorizontalJustify::left, VerticalJustify::centre, 300, 192},
    {HorizontalJustify::centre, VerticalJustify::centre, 296, 192},
    {HorizontalJustify::right, VerticalJustify::centre, 292, 192},
    {HorizontalJustify::left, VerticalJustify::bottom, 300, 184},
    {HorizontalJustify::centre, VerticalJustify::bottom, 296, 184},
    {HorizontalJustify::right, VerticalJustify::bottom, 292, 184},
};

TEST(RasterTest, HorizontalTextLandsWhereItsJustificationPutsIt) {
  for (const JustifyCase& c : kHorizontalText) {
    SCOPED_TRACE(::testing::Message() << int(c.horizontal) << "/" << int(c.vertical));
    Raster raster;
    raster.SetTextJustify(c.horizontal, c.vertical);
    ExpectBox(raster.TextBox(300, 200, "FL"),
              {c.cellLeft, c.cellTop, c.cellLeft + 15, c.cellTop + 7});
    raster.SetColour(14);
    raster.WriteText(300, 200, "FL");
    // F and L have their stems in column 1 and reach column 5 on rows 0 to 6.
    ExpectBox(InkBox(raster, 14), {c.cellLeft + 1, c.cellTop, c.cellLeft + 8 + 5, c.cellTop + 6});
  }
}

TEST(RasterTest, UpwardTextLandsWhereItsJustificationPutsIt) {
  for (const JustifyCase& c : kUpwardText) {
    SCOPED_TRACE(::testing::Message() << int(c.horizontal) << "/" << int(c.vertical));
    Raster raster;
    raster.SetTextStyle(TextDirection::upward);
    raster.SetTextJustify(c.horizontal, c.vertical);
    ExpectBox(raster.TextBox(300, 200, "FL"),
              {c.cellLeft, c.cellTop, c.cellLeft + 7, c.cellTop + 15});
    raster.SetColour(14);
    raster.WriteText(300, 200, "FL");
    // Turned, the glyph rows 0..6 become columns 0..6 and the glyph columns
    // 1..5 become rows 6..2 of each cell.
    ExpectBox(InkBox(raster, 14), {c.cellLeft, c.cellTop + 2, c.cellLeft + 6, c.cellTop + 8 + 6});
  }
}

TEST(RasterTest, UpwardTextIsTurnedCounterClockwiseAndReadsFromTheBottom) {
  Raster raster;
  raster.SetTextStyle(TextDirection::upward);
  raster.WriteText(100, 100, "FL");
  // The F comes first, in the lower cell: its stem lies along the bottom and
  // its arms point up the screen, as an F does when the page is turned a
  // quarter turn to the right to read upwards. A mirrored or clockwise turn
  // would put the stem at the top or the arms on the right.
  const std::vector<std::string> turnedF = {
      "........",  //
      "........",  //
      "#.......",  //
      "#..#....",  //
      "#..#....",  //
      "#..#....",  //
      "#######.",  //
      "........",  //
  };
  const std::vector<std::string> turnedL = {
      "........",  //
      "........",  //
      "......#.",  //
      "......#.",  //
      "......#.",  //
      "......#.",  //
      "#######.",  //
      "........",  //
  };
  EXPECT_EQ(CellPicture(raster, 100, 108, 15), turnedF);
  EXPECT_EQ(CellPicture(raster, 100, 100, 15), turnedL);
}

TEST(RasterTest, HorizontalTextShowsItsGlyphsUnturned) {
  Raster raster;
  raster.WriteText(50, 60, "F");
  const std::vector<std::string> upright = {
      ".#####..",  //
      ".#......",  //
      ".#......",  //
      ".####...",  //
      ".#......",  //
      ".#......",  //
      ".#......",  //
      "........",  //
  };
  EXPECT_EQ(CellPicture(raster, 50, 60, 15), upright);
}

TEST(RasterTest, TextDrawsOverWhatIsThereWithoutABackground) {
  Raster raster;
  raster.SetColour(1);
  for (int y = 0; y < 8; ++y) raster.Line(0, y, 7, y);
  raster.SetColour(12);
  raster.WriteText(0, 0, "L");
  EXPECT_EQ(raster.Pixel(1, 0), 12);  // the stem
  EXPECT_EQ(raster.Pixel(3, 0), 1);   // blank bits keep the blue
  EXPECT_EQ(raster.Pixel(7, 7), 1);
}

TEST(RasterTest, UnprintableCharactersTakeABlankCell) {
  Raster raster;
  ExpectBox(raster.TextBox(0, 0, "A\x01\xC3"), {0, 0, 23, 7});
  raster.WriteText(0, 0, std::string("A\x01") + char(200) + "A");
  const PixelBox ink = InkBox(raster, 15);
  EXPECT_EQ(ink.left, 1);
  EXPECT_EQ(ink.right, 24 + 5);
  for (int x = 8; x < 24; ++x) {
    for (int y = 0; y < 8; ++y) EXPECT_EQ(raster.Pixel(x, y), 0) << x << "," << y;
  }
}

TEST(RasterTest, TextPartlyOffTheScreenIsClipped) {
  Raster raster;
  raster.SetTextJustify(HorizontalJustify::right, VerticalJustify::bottom);
  raster.WriteText(4, 3, "MMMM");  // box from (-28, -5): only the last M's corner shows
  raster.SetTextStyle(TextDirection::upward);
  raster.WriteText(700, 900, "M");
  raster.WriteText(-32768, 32767, std::string(10000, 'M'));
  const std::vector<Point> lit = LitPixels(raster);
  ASSERT_FALSE(lit.empty());
  for (const Point& p : lit) EXPECT_TRUE(p.x < 4 && p.y < 3) << p.x << "," << p.y;
}

}  // namespace

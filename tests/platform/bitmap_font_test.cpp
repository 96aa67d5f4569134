// The bitmap font as a whole: a distinct visible glyph for every printable
// character, the spacing column and row kept free, blanks elsewhere.
#include "picture/bitmap_font.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Walks the font by character code and examines the row bytes that Glyph returns, one bit to a
// column. Inside the printable range the glyphs must have ink, keep their margins and differ from
// one another; outside it they must be blank.
constexpr std::uint8_t kSpacingColumn = 0x01;  // bit 0 is column 7
const std::string kBelowBaseline = "gjpqy,;_";

TEST(BitmapFontTest, EveryPrintableCharacterButSpaceHasInk) {
  for (int c = kFirstGlyph + 1; c <= kLastGlyph; ++c) {
    SCOPED_TRACE(char(c));
    int ink = 0;
    // Adds one for each row with any bit set, so this counts inked rows and not pixels.
    for (std::uint8_t row : Glyph(static_cast<unsigned char>(c))) ink += row != 0;
    EXPECT_GT(ink, 0);
  }
  for (std::uint8_t row : Glyph(' ')) EXPECT_EQ(row, 0);
}

TEST(BitmapFontTest, ColumnSevenIsBlankAndRowSevenOnlyBelowTheBaseline) {
  for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
    SCOPED_TRACE(char(c));
    const GlyphRows& rows = Glyph(static_cast<unsigned char>(c));
    for (std::uint8_t row : rows) EXPECT_EQ(row & kSpacingColumn, 0);
    const bool hangs = kBelowBaseline.find(char(c)) != std::string::npos;
    // Holds both ways: a listed character must reach row 7, and an unlisted one must not.
    EXPECT_EQ(rows[7] != 0, hangs);
  }
}

TEST(BitmapFontTest, NoTwoCharactersShareAGlyph) {
  std::map<GlyphRows, char> seen;
  for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
    // When the glyph is already a key, emplace keeps the earlier entry, and the message names that
    // character.
    auto [where, inserted] = seen.emplace(Glyph(static_cast<unsigned char>(c)), char(c));
    EXPECT_TRUE(inserted) << char(c) << " looks like " << where->second;
  }
}

TEST(BitmapFontTest, BytesOutsideThePrintableRangeAreBlank) {
  for (int c : {0, 9, 10, 13, 31, 127, 128, 200, 255}) {
    SCOPED_TRACE(c);
    for (std::uint8_t row : Glyph(static_cast<unsigned char>(c))) EXPECT_EQ(row, 0);
  }
}

}  // namespace

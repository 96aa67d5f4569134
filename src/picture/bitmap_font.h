// The 8 x 8 bitmap font of the raster: one glyph for each printable ASCII
// character, drawn for this program.
#pragma once

#include <array>
#include <cstdint>

// Eight rows from the top; in each row bit 7 is the leftmost column. Column 7
// (bit 0) is blank in every glyph, so neighbouring characters never touch;
// capitals and digits stand on row 6, and row 7 holds only what hangs below
// the baseline.
using GlyphRows = std::array<std::uint8_t, 8>;

inline constexpr int kFirstGlyph = 32;  // space
inline constexpr int kLastGlyph = 126;  // tilde

// The glyph of byte c; every byte outside kFirstGlyph..kLastGlyph gets the
// blank glyph of the space.
const GlyphRows& Glyph(unsigned char c);

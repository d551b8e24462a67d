#pragma once

#include <cstdint>
#include <string>

// A 5 x 7 pixel font for the legend of a picture: digits, Latin letters and
// the punctuation numbers and file names need. A character outside the set
// is drawn as a hollow box. Each glyph cell is 6 x 8 pixels (one column and
// one row of spacing) before scaling.

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;

// Rows top to bottom, bit 4 the leftmost column.
struct Glyph {
    uint8_t rows[kGlyphHeight];
};

const Glyph& GlyphOf(char c);

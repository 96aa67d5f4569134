// Splits one text line at a time into blank-separated tokens (blank: space or
// tab) and converts them to numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numerics/ext_real.h"

// The text that stands for "no line pending".
inline constexpr std::string_view kNoPendingLine = "@#$";

struct TokenReader {
  std::string pendingLine = std::string(kNoPendingLine);  // next line, handed over by the caller
  std::string currentLine;                                // the line being split
  bool lineDone = true;                                   // currentLine has no characters left
  std::int16_t linePos = 0;  // index (from 1) of the last character taken
  std::int16_t lineLen = 0;
  bool lastBlank = false;  // the last character taken was a blank
};

// Makes a pending line current (position 0); otherwise leaves the current one.
void TakePendingLine(TokenReader& reader);

// Takes the next character: the empty text for a blank, else the character.
// Called only while lineDone is false.
std::string NextChar(TokenReader& reader);

// Stores the next number of the line into target, or leaves target untouched
// when the line has no characters left. A token that does not convert throws
// FatalMessage with the Bad REAL input line.
void ReadRealToken(TokenReader& reader, ExtReal& target);

// Stores the untaken rest of the line into target and finishes the line, or
// leaves target untouched when the line has no characters left.
void RestOfLine(TokenReader& reader, std::string& target);

// The standard decimal conversion: optional sign, digits with an optional
// decimal point, optional exponent (E or e); the whole text must be used and
// the value must lie within the range of ExtReal. Nothing else converts (no
// nan, inf, hexadecimal or empty text). Returns false if the text does not convert.
bool ConvertReal(std::string_view text, ExtReal& value);

// Splits one text line at a time into blank-separated tokens (blank: space or
// tab) and converts them to numbers in the plain decimal form of the
// measurement file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numerics/ext_real.h"

// The text that stands for "no line pending".
inline constexpr std::string_view kNoPendingLine = "@#$";

// The tokenizer's whole state. One instance serves a whole reading (the
// measurement reader owns it); a test builds its own. A caller hands over a
// line by storing it in pendingLine; it is taken over at the start of the next
// ReadRealToken or RestOfLine, and what was left of the old line is dropped.
struct TokenReader {
  std::string pendingLine = std::string(kNoPendingLine);  // next line, handed over by the caller
  std::string currentLine;                                // the line being split
  bool lineDone = true;                                   // currentLine has no characters left
  std::int16_t linePos = 0;  // index (from 1) of the last character taken
  std::int16_t lineLen = 0;
  bool lastBlank = false;  // the last character taken was a blank
  std::string lastToken;   // the last token ReadRealToken collected, converted or not
};

// Makes a pending line current: currentLine takes its first 255 characters
// (a longer text stored by a caller is cut, so linePos and lineLen stay in
// range), pendingLine becomes "@#$" again, linePos 0, lineDone true exactly for
// an empty line. A pending text of exactly "@#$" means no line is pending: the
// current line stays in force with its position.
void TakePendingLine(TokenReader& reader);

// Takes the next character: the empty text for a blank, else the character
// (control characters included). Sets lastBlank, and lineDone when the last
// character of the line has been taken. Called only while lineDone is false.
std::string NextChar(TokenReader& reader);

// Stores the next number of the line into target, or leaves target untouched
// when the line has no characters left. Leading blanks are passed over; the
// blank that ends the token is consumed with it. A line that ends in blanks
// yields an empty token, which does not convert. A token that does not convert
// (ConvertReal) throws FatalMessage with the line
//   Bad REAL input:  "<token>"
// (two blanks after the colon; the token as read, whatever bytes it holds).
// Every token collected is left in lastToken, so a caller can say more about
// one that failed.
void ReadRealToken(TokenReader& reader, ExtReal& target);

// Stores the untaken rest of the line into target and finishes the line, or
// leaves target untouched when the line has no characters left. The rest
// starts right after the blank that ended the last token, so further blanks in
// front of the next token belong to it.
void RestOfLine(TokenReader& reader, std::string& target);

// How far the decimal number syntax reaches in a text: leading spaces (code 32,
// not tabs) are passed over, then an optional sign, digits with an optional
// decimal point (at least one digit in all), and an optional exponent (E or e,
// optional sign, at least one digit) are taken as far as they go.
struct DecimalScan {
  std::size_t start = 0;  // index of the first character after the leading spaces
  std::size_t stop = 0;   // index of the first character not taken (text.size() at the end)
  bool complete = false;  // text[start, stop) is a whole number by the syntax
};
DecimalScan ScanDecimal(std::string_view text);

// The standard decimal conversion: optional sign, digits with an optional
// decimal point, optional exponent (E or e); the whole text must be used and
// the value must lie within the range of ExtReal. Nothing else converts (no
// leading or trailing blanks, no nan, inf, hexadecimal or empty text). The
// value is the correctly rounded one. A value too small for the normal range
// converts to its rounded subnormal value or to zero (a reading that small is
// zero for every purpose of the reduction); a value beyond the largest ExtReal
// does not convert. Raises no floating-point exception. Returns false, and
// leaves value untouched, if the text does not convert.
bool ConvertReal(std::string_view text, ExtReal& value);

// The line tokenizer: blank-separated tokens of one line at a time, and the
// plain decimal form in which the measurement file gives its numbers.
#include "input/token_reader.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

#include "model/reduction_state.h"
#include "runtime/fatal_message.h"
#include "runtime/fp_traps.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

}  // namespace

void TakePendingLine(TokenReader& reader) {
  if (reader.pendingLine == kNoPendingLine) return;
  reader.currentLine = ToText(reader.pendingLine);
  reader.pendingLine = std::string(kNoPendingLine);
  reader.linePos = 0;
  reader.lineLen = std::int16_t(reader.currentLine.size());
  reader.lineDone = reader.lineLen == 0;
}

std::string NextChar(TokenReader& reader) {
  assert(!reader.lineDone && reader.linePos < reader.lineLen);
  ++reader.linePos;
  char c = reader.currentLine[std::size_t(reader.linePos - 1)];
  reader.lastBlank = IsBlank(c);
  if (reader.linePos == reader.lineLen) reader.lineDone = true;
  return reader.lastBlank ? std::string() : std::string(1, c);
}

void ReadRealToken(TokenReader& reader, ExtReal& target) {
  TakePendingLine(reader);
  std::string token;
  if (reader.lineDone) return;
  do {
    token += NextChar(reader);
  } while (!reader.lineDone && reader.lastBlank);
  if (!reader.lineDone) {
    do {
      token += NextChar(reader);
    } while (!reader.lastBlank && !reader.lineDone);
  }
  reader.lastToken = token;
  if (!ConvertReal(token, target)) throw FatalMessage("Bad REAL input:  \"" + token + "\"");
}

void RestOfLine(TokenReader& reader, std::string& target) {
  TakePendingLine(reader);
  if (reader.lineDone) return;
  ++reader.linePos;
  target = reader.currentLine.substr(std::size_t(reader.linePos - 1));
  reader.lineDone = true;
}

DecimalScan ScanDecimal(std::string_view text) {
  DecimalScan scan;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  scan.start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t afterInteger = SkipDigits(text, i);
  std::size_t digits = afterInteger - i;
  i = afterInteger;
  if (i < text.size() && text[i] == '.') {
    std::size_t afterFraction = SkipDigits(text, i + 1);
    digits += afterFraction - (i + 1);
    i = afterFraction;
  }
  scan.stop = i;
  if (digits == 0) return scan;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t afterExponent = SkipDigits(text, i);
    scan.stop = afterExponent;
    if (afterExponent == i) return scan;
  }
  scan.complete = true;
  return scan;
}

bool ConvertReal(std::string_view text, ExtReal& value) {
  DecimalScan scan = ScanDecimal(text);
  if (scan.start != 0 || scan.stop != text.size() || !scan.complete) return false;
  // The syntax is settled above, so strtold (in the C locale the program never
  // leaves) sees exactly the decimal form and rounds it correctly. Its internal
  // arithmetic may raise overflow or inexact flags, which must not trap here.
  std::string terminated(text);
  ExtReal converted;
  {
    MaskedFloatingPointTraps masked;
    converted = std::strtold(terminated.c_str(), nullptr);
  }
  if (std::isinf(converted)) return false;
  value = converted;
  return true;
}

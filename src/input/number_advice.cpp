// Recognising the common ways a reading fails to be a plain decimal number.
#include "input/number_advice.h"

#include <algorithm>

#include "input/token_reader.h"

namespace {

// How much of a long token a message quotes.
constexpr std::size_t kQuotedLength = 40;

std::string Quoted(std::string_view token) {
  std::string quoted = "\"";
  quoted += token.substr(0, kQuotedLength);
  if (token.size() > kQuotedLength) quoted += "...";
  quoted += '"';
  return quoted;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The token with its one comma made a point, when that is a number.
bool DecimalCommaReading(std::string_view token, std::string& withPoint) {
  // Exactly one comma may stand in the token: "203,2" goes on to the conversion, while "1,203,2"
  // is turned down because no single comma could be the decimal point.
  std::size_t comma = token.find(',');
  if (comma == std::string_view::npos || token.find(',', comma + 1) != std::string_view::npos) {
    return false;
  }
  withPoint = std::string(token);
  withPoint[comma] = '.';
  // Only the success of the conversion counts, so the number is dropped. withPoint has been
  // overwritten even when the result is false, and may be used only after true.
  ExtReal ignored = 0.0L;
  return ConvertReal(withPoint, ignored);
}

bool StartsWithCommentCharacter(std::string_view token) {
  return !token.empty() && (token[0] == '#' || token[0] == ';' || token[0] == '%' ||
                            token[0] == '!' || token.substr(0, 2) == "//");
}

bool IsUnit(std::string_view text) {
  for (char c : text) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != '"' && c != '\'') return false;
  }
  // An empty rest is no unit, so a number with nothing behind it does not get the unit advice.
  return !text.empty();
}

bool IsInches(std::string_view unit) {
  return unit == "in" || unit == "inch" || unit == "inches" || unit == "\"" || unit == "''";
}

}  // namespace

// At most one sign and then one point are stepped over before the digit: "-.5" passes, "+-5" and
// "." do not.
bool BeginsLikeANumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && IsDigit(text[i]);
}

std::string WhyNotANumber(std::string_view token) {
  if (token.empty()) return "only blanks where a number should be";
  std::string withPoint;
  if (DecimalCommaReading(token, withPoint)) {
    return Quoted(token) + " has a decimal comma; write a point: " + withPoint;
  }
  DecimalScan scan = ScanDecimal(token);
  // substr throws when its start lies past the end, so the stop is held to the token's length. For
  // "50mm" the scan stops at 2 and the unit is "mm".
  std::string_view unit = token.substr(std::min(scan.stop, token.size()));
  if (scan.start == 0 && scan.complete && IsUnit(unit)) {
    std::string advice = Quoted(token) + " has a unit after the number; write the number alone (" +
                         std::string(token.substr(0, scan.stop)) + "), lengths are in mm";
    if (IsInches(unit)) advice += ": 1 in = 25.4 mm";
    return advice;
  }
  if (StartsWithCommentCharacter(token)) {
    std::string_view mark = token.substr(0, token.substr(0, 2) == "//" ? 2 : 1);
    return Quoted(token) + " is not a number, and '" + std::string(mark) +
           "' does not start a comment in a measurement file";
  }
  return Quoted(token) + " is not a number";
}

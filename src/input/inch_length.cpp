// The decimal product of a length in inches and 25.4.
#include "input/inch_length.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "input/measurement_file_writer.h"
#include "runtime/fp_traps.h"

namespace {

// The decimal digits d of a number's text and its exponent e, the number
// being d times 10^e; "-144.06" gives "14406" and -2.
struct Decimal {
  bool negative = false;
  std::string digits;
  long exponent = 0;
};

Decimal ParseDecimal(const std::string& text) {
  Decimal d;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) d.negative = text[i++] == '-';
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      point = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      d.digits += c;
      if (point) --d.exponent;
    } else {
      break;
    }
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    d.exponent += std::strtol(text.c_str() + i + 1, nullptr, 10);
  }
  return d;
}

// digits times a small factor, in decimal.
std::string Times(const std::string& digits, int factor) {
  std::string product;
  int carry = 0;
  for (std::size_t i = digits.size(); i-- > 0;) {
    const int v = (digits[i] - '0') * factor + carry;
    product.insert(product.begin(), char('0' + v % 10));
    carry = v / 10;
  }
  while (carry > 0) {
    product.insert(product.begin(), char('0' + carry % 10));
    carry /= 10;
  }
  return product;
}

}  // namespace

ExtReal InchesToMm(ExtReal inches) {
  // 25.4 = 254 / 10.
  Decimal d = ParseDecimal(RoundTripText(inches));
  const std::string text = std::string(d.negative ? "-" : "") + Times(d.digits, 254) + "e" +
                           std::to_string(d.exponent - 1);
  // The C library rounds the decimal correctly; its arithmetic may raise the
  // inexact flag.
  MaskedFloatingPointTraps masked;
  return std::strtold(text.c_str(), nullptr);
}

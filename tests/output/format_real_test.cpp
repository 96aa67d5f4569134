// The text form of numbers: hand-made cases, then agreement with an
// independent reference on hundreds of thousands of values over the whole
// range of the format.
#include "text/format_real.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Limits = std::numeric_limits<ExtReal>;

struct FormatCase {
  ExtReal x;
  int width;
  int decimals;
  const char* expected;
  const char* why;
};

const FormatCase kHandCases[] = {
    {0.0L, 0, 3, "0.000", "zero"},
    {0.0L, 0, 0, "0", "zero without decimals"},
    {-0.0L, 0, 3, "0.000", "minus zero is not negative"},
    {-0.0001L, 0, 3, "-0.000", "a negative value keeps its sign when only zeros show"},
    {-0.4L, 0, 0, "-0", "a negative value below half a unit"},
    {0.4L, 0, 0, "0", "below half a unit"},
    {0.5L, 0, 0, "1", "an exact half goes away from zero"},
    {2.5L, 0, 0, "3", "an exact half goes away from zero, not to even"},
    {-2.5L, 0, 0, "-3", "a negative half goes away from zero"},
    {0.125L, 0, 2, "0.13", "an exact binary half at the second decimal"},
    {0.9996L, 0, 3, "1.000", "carry into the integer digit"},
    {9.9996L, 0, 3, "10.000", "carry into a new integer digit"},
    {999.5L, 0, 0, "1000", "carry into a new digit without decimals"},
    {-999.5L, 0, 0, "-1000", "negative carry into a new digit"},
    {1219.2L, 0, 1, "1219.2", "a focal length"},
    {25.4L, 0, 2, "25.40", "a zone radius"},
    {0.5L, 0, 5, "0.50000", "trailing zeros up to the decimals"},
    {-1.0L, 0, 2, "-1.00", "a negative conic deformation"},
    {-0.004L, 0, 2, "-0.00", "a small negative deformation"},
    {0.036L, 6, 3, " 0.036", "padding to the width"},
    {3.539L, 6, 3, " 3.539", "padding to the width"},
    {50.0L, 8, 1, "    50.0", "a surface error column"},
    {-1.5L, 6, 2, " -1.50", "the sign counts towards the width"},
    {123.456L, 3, 3, "123.456", "a longer text is never cut"},
    {1234567.5L, 8, 1, "1234567.5", "a wider text than its column"},
    {1.5L, -5, 1, "1.5", "a negative width acts as 0"},
    {1.0L, 0, 25, "1.000000000000000000", "decimals above 18 act as 18"},
    {1.0L, 0, -3, "1", "negative decimals act as 0"},
    {0.1L, 0, 18, "0.100000000000000000", "the binary error of 0.1 lies past the 18th digit"},
    {2.0L / 3.0L, 0, 18, "0.666666666666666667", "18 significant digits, rounded up"},
    {1.0L / 3.0L, 0, 18, "0.333333333333333333", "18 significant digits, rounded down"},
    {1234567890123456785.0L, 0, 0, "1234567890123456790",
     "an exactly representable tie at the 19th digit goes up"},
    {1234567890123456784.0L, 0, 0, "1234567890123456780", "below the tie at the 19th digit"},
    {123456789012345678.5L, 0, 1, "123456789012345679.0",
     "a tie in the first fraction digit beyond 18 significant digits"},
    {0.5L - 0x8p-64L, 0, 0, "1",
     "rounding to 18 digits first makes 0.4999999999999999995664 a half"},
    {0.5L - 0xAp-64L, 0, 0, "0", "0.4999999999999999994579 stays below the half"},
    {5e-19L, 0, 18, "0.000000000000000001",
     "the 18-digit value is the exact half of the last unit"},
    {0x1p119L, 0, 0, "664613997892457936000000000000000000", "the largest fixed form, 36 digits"},
    {0x1p119L, 0, 3, "664613997892457936000000000000000000.000", "36 digits and decimals"},
    {0x1p120L, 0, 2, "1.32922799578491587E+0036", "from 1E36 the exponent form"},
    {-0x1p120L, 30, 2, "    -1.32922799578491587E+0036", "a padded negative exponent form"},
    {1e36L, 0, 1, "1.00000000000000000E+0036", "1E36 itself"},
    {Limits::max(), 0, 3, "1.18973149535723177E+4932", "the largest number"},
    {-Limits::max(), 0, 3, "-1.18973149535723177E+4932", "the most negative number"},
    {Limits::denorm_min(), 0, 18, "0.000000000000000000", "the smallest subnormal"},
    {-Limits::denorm_min(), 0, 3, "-0.000", "the smallest negative subnormal"},
    {Limits::min(), 8, 3, "   0.000", "the smallest normal number"},
    {Limits::infinity(), 0, 3, "Inf", "infinity"},
    {-Limits::infinity(), 5, 3, " -Inf", "minus infinity, padded"},
    {Limits::quiet_NaN(), 0, 3, "NaN", "not a number"},
};

TEST(FormatRealTest, HandMadeCasesGiveTheirText) {
  for (const FormatCase& c : kHandCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(FormatReal(c.x, c.width, c.decimals), c.expected);
  }
}

TEST(FormatRealTest, WidthIsCappedAtTheLongestText) {
  std::string text = FormatReal(1.5L, 1000, 1);
  EXPECT_EQ(text.size(), std::size_t(kMaxFormattedLength));
  EXPECT_EQ(text, std::string(std::size_t(kMaxFormattedLength) - 3, ' ') + "1.5");
}

TEST(FormatRealTest, AppendingAddsTheSameTextAfterWhatIsThere) {
  std::string line = "Y\t";
  AppendFormatReal(line, -0.0001L, 8, 3);
  EXPECT_EQ(line, "Y\t  -0.000");
}

// ---- The independent reference ----
//
// glibc's printf writes the exact decimal expansion of a binary number when it
// is asked for enough digits. The reference takes that expansion and does both
// roundings on the digit string, by the schoolbook rules.

struct DecimalDigits {
  std::string digits;  // significant digits, the first one not 0
  int exp10 = 0;       // decimal exponent of the first digit
};

// The decimal expansion of x > 0 to `precision` digits after the first,
// rounded by printf.
DecimalDigits PrintfExpansion(ExtReal x, int precision) {
  std::vector<char> buffer(std::size_t(precision) + 32);
  int n = std::snprintf(buffer.data(), buffer.size(), "%.*Le", precision, x);
  std::string text(buffer.data(), std::size_t(n));
  std::size_t ePos = text.find('e');
  DecimalDigits d;
  d.digits = text.substr(0, 1) + text.substr(2, ePos - 2);
  d.exp10 = std::atoi(text.c_str() + ePos + 1);
  return d;
}

// The first digits of the exact decimal expansion of x > 0, at least 19 of
// them, cut off, not rounded.
DecimalDigits ExactLeadingDigits(ExtReal x) {
  // 41 digits, rounded in the last: the first 19 are exact unless the rounding
  // carried into them, which leaves only 0s (or, before a carry, only 9s)
  // after them; then the whole expansion is printed.
  DecimalDigits d = PrintfExpansion(x, 40);
  std::string tail = d.digits.substr(19);
  if (tail.find_first_not_of('0') != std::string::npos &&
      tail.find_first_not_of('9') != std::string::npos) {
    return d;
  }
  int e = 0;
  std::frexp(x, &e);  // x = f·2^e with a 64-bit f in [0.5, 1): its last bit has the place 2^(e-64)
  int fractionDigits = std::max(0, 64 - e);
  int integerDigits = std::max(1, int(std::ceil(e * 0.30103)) + 1);
  return PrintfExpansion(x, integerDigits + fractionDigits + 2);
}

// Adds one unit in the last place of a digit string; returns true when the
// carry runs out of the front ("999" becomes "000").
bool IncrementDigits(std::string& s) {
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] != '9') {
      ++s[i];
      return false;
    }
    s[i] = '0';
  }
  return true;
}

std::string ReferenceFormat(ExtReal x, int width, int decimals) {
  int d = std::clamp(decimals, 0, 18);
  int w = std::clamp(width, 0, kMaxFormattedLength);
  std::string text;
  if (std::isnan(x)) {
    text = "NaN";
  } else if (std::isinf(x)) {
    text = std::signbit(x) ? "-Inf" : "Inf";
  } else {
    bool negative = x < 0.0L;
    std::string s(18, '0');  // the 18 significant digits
    int e = 0;
    if (x != 0.0L) {
      DecimalDigits exact = ExactLeadingDigits(std::fabs(x));
      s = exact.digits.substr(0, 18);
      e = exact.exp10;
      if (exact.digits[18] >= '5' && IncrementDigits(s)) {
        s = "1" + std::string(17, '0');
        ++e;
      }
    }
    if (negative) text = "-";
    if (x != 0.0L && e >= 36) {
      text += s.substr(0, 1) + "." + s.substr(1) + "E+";
      char exponent[16];
      std::snprintf(exponent, sizeof exponent, "%04d", e);
      text += exponent;
    } else {
      // The digits with places max(e, 0) down to -d, then the first dropped one.
      auto digitAt = [&](int place) {
        int i = e - place;
        return (x != 0.0L && i >= 0 && i < 18) ? s[std::size_t(i)] : '0';
      };
      std::string fixed = "0";  // a leading 0 takes a carry
      for (int place = std::max(e, 0); place >= -d; --place) fixed += digitAt(place);
      if (digitAt(-d - 1) >= '5') IncrementDigits(fixed);
      std::string integer = fixed.substr(0, fixed.size() - std::size_t(d));
      integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
      text += integer;
      if (d > 0) text += "." + fixed.substr(fixed.size() - std::size_t(d));
    }
  }
  if (int(text.size()) < w) text.insert(0, std::size_t(w) - text.size(), ' ');
  return text;
}

TEST(FormatRealReferenceTest, ReferenceAgreesWithTheHandMadeCases) {
  for (const FormatCase& c : kHandCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ReferenceFormat(c.x, c.width, c.decimals), c.expected);
  }
}

// Compares FormatReal with the reference; reports the first few mismatches.
class AgreementCounter {
 public:
  void Check(ExtReal x, int width, int decimals) {
    std::string got = FormatReal(x, width, decimals);
    std::string want = ReferenceFormat(x, width, decimals);
    ++checked_;
    if (got != want && ++failures_ <= 10) {
      char hex[64];
      std::snprintf(hex, sizeof hex, "%La", x);
      ADD_FAILURE() << "x = " << hex << ", width " << width << ", decimals " << decimals
                    << ": got \"" << got << "\", want \"" << want << "\"";
    }
  }
  int checked() const { return checked_; }

 private:
  int checked_ = 0;
  int failures_ = 0;
};

// A long double from a sign, a biased exponent and a significand; the integer
// bit is set for normal exponents, as the format requires.
ExtReal FromBits(bool negative, int biasedExponent, std::uint64_t significand) {
  if (biasedExponent != 0) significand |= std::uint64_t(1) << 63;
  unsigned char bytes[sizeof(ExtReal)] = {};
  std::memcpy(bytes, &significand, 8);
  std::uint16_t signAndExponent = std::uint16_t((negative ? 0x8000 : 0) | biasedExponent);
  std::memcpy(bytes + 8, &signAndExponent, 2);
  ExtReal x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

TEST(FormatRealReferenceTest, AgreesOnTypicalValuesOfThePlotFile) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> logMagnitude(-10.0, 8.0);
  AgreementCounter counter;
  for (int i = 0; i < 200000; ++i) {
    // A random 64-bit significand at a random magnitude: every bit matters.
    int exponent = int(std::floor(logMagnitude(random) * 3.3219280948873623));
    ExtReal x = std::ldexp(ExtReal(random() | (std::uint64_t(1) << 63)), exponent - 63);
    if (random() & 1) x = -x;
    counter.Check(x, int(random() % 10), int(random() % 8));
  }
  EXPECT_EQ(counter.checked(), 200000);
}

TEST(FormatRealReferenceTest, AgreesOnRandomValuesOverTheWholeRange) {
  std::mt19937_64 random(7);
  AgreementCounter counter;
  for (int i = 0; i < 3000; ++i) {
    int biased = int(random() % 0x7fff);
    counter.Check(FromBits(random() & 1, biased, random()), 0, int(random() % 20));
  }
  // Subnormals with few and with many significant bits.
  for (int i = 0; i < 300; ++i) {
    counter.Check(FromBits(false, 0, random() >> (random() % 64)), 0, int(random() % 20));
  }
}

TEST(FormatRealReferenceTest, AgreesAtEveryPowerOfTwo) {
  AgreementCounter counter;
  for (int n = Limits::min_exponent - Limits::digits; n < Limits::max_exponent; ++n) {
    ExtReal x = std::ldexp(1.0L, n);
    counter.Check(x, 0, 18);
    counter.Check(std::nextafter(x, 0.0L), 0, 3);
  }
}

// Decimal exponents are found from the binary one and corrected: the values
// just around each power of ten test both corrections.
TEST(FormatRealReferenceTest, AgreesAroundEveryPowerOfTen) {
  AgreementCounter counter;
  for (int k = -4950; k <= 4932; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", k);
    ExtReal p = std::strtold(text, nullptr);
    for (ExtReal x : {std::nextafter(p, 0.0L), p, std::nextafter(p, Limits::infinity())}) {
      if (x == 0.0L || std::isinf(x)) continue;
      for (int d : {0, 6, 18}) counter.Check(x, 0, d);
    }
  }
}

// Exact binary ties and the values next to them, at the 19th significant digit
// and at the decimals asked for.
TEST(FormatRealReferenceTest, AgreesAtAndNextToExactTies) {
  std::mt19937_64 random(99);
  AgreementCounter counter;
  auto checkAround = [&](ExtReal x, int d) {
    counter.Check(std::nextafter(x, 0.0L), 0, d);
    counter.Check(x, 0, d);
    counter.Check(std::nextafter(x, Limits::infinity()), 0, d);
    counter.Check(-x, 0, d);
  };
  for (int i = 0; i < 5000; ++i) {
    // A 19-digit integer ending in 5: a tie at the 19th digit.
    std::uint64_t n = (1000000000000000000ULL + random() % 8000000000000000000ULL) / 10 * 10 + 5;
    checkAround(ExtReal(n), 0);
    // An 18-digit integer and a half: a tie in the first fraction digit.
    std::uint64_t m = 100000000000000000ULL + random() % 900000000000000000ULL;
    checkAround(ExtReal(m) + 0.5L, 1);
    // j/2^p with a tie at decimal d = p - 1 (the last digit of j·5^p is 5).
    int p = 1 + int(random() % 8);
    ExtReal tie = std::ldexp(ExtReal(2 * (random() % 1000000) + 1), -p);
    checkAround(tie, p - 1);
  }
  // Values whose 18-digit rounding moves them onto a half at the decimals.
  for (int d = 0; d <= 17; ++d) {
    ExtReal half = 0.5L * std::pow(10.0L, ExtReal(-d));
    ExtReal x = half;
    for (int step = 0; step < 40; ++step) {
      x = std::nextafter(x, 0.0L);
      counter.Check(x, 0, d);
    }
  }
}

TEST(FormatRealTest, RaisesNoFloatingPointException) {
  const ExtReal values[] = {Limits::max(), -Limits::max(),         Limits::denorm_min(),
                            Limits::min(), Limits::infinity(),     Limits::quiet_NaN(),
                            0x1p120L,      1234567890123456785.0L, -0.0001L,
                            1e-30L};
  std::feclearexcept(FE_ALL_EXCEPT);
  for (ExtReal x : values) {
    for (int d : {0, 3, 18}) (void)FormatReal(x, 8, d);
  }
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
}

}  // namespace

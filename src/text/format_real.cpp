// Fixed-point text of extended-precision numbers. An x87 extended number is
// m·2^q with a 64-bit integer m, so its decimal expansion is finite and can be
// cut exactly with integer arithmetic: 128-bit products cover the values that
// the program prints (1E-9 to 1E19), a small bignum covers all the others.
#include "text/format_real.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

static_assert(std::numeric_limits<ExtReal>::digits == 64 &&
                  std::numeric_limits<ExtReal>::max_exponent == 16384 && sizeof(ExtReal) >= 10,
              "the digits are read from the bits of the x87 extended format");
static_assert(std::endian::native == std::endian::little,
              "the significand is read from the first eight bytes");

__extension__ typedef unsigned __int128 U128;

constexpr int kSignificantDigits = 18;
constexpr int kExponentFormFrom = 36;  // decimal exponent from which the exponent form is used
constexpr std::uint64_t kTen17 = 100000000000000000ULL;
constexpr std::uint64_t kTen18 = 1000000000000000000ULL;
constexpr std::uint64_t kTen19 = 10000000000000000000ULL;

constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// 5^27 is the largest power of five below 2^63, so m·5^k fits 127 bits; it
// is also the factor the bignum takes at a time.
constexpr int kMaxFastPower = 27;
constexpr std::array<std::uint64_t, kMaxFastPower + 1> kPowersOfFive = [] {
  std::array<std::uint64_t, kMaxFastPower + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

// |x| = m·2^q; m is 0 for a zero and has its top bit set otherwise.
struct Binary {
  bool negative = false;
  bool finite = true;
  bool notANumber = false;
  std::uint64_t m = 0;
  int q = 0;
};

// Reads the sign, the biased 15-bit exponent and the 64-bit significand with
// its explicit integer bit; no floating-point operation, so no exception.
Binary Decompose(ExtReal x) {
  unsigned char bytes[sizeof(ExtReal)];
  std::memcpy(bytes, &x, sizeof bytes);
  Binary b;
  std::uint16_t signAndExponent = 0;
  std::memcpy(&b.m, bytes, sizeof b.m);
  std::memcpy(&signAndExponent, bytes + 8, sizeof signAndExponent);
  b.negative = (signAndExponent & 0x8000U) != 0;
  int biased = signAndExponent & 0x7fff;
  if (biased == 0x7fff) {
    b.finite = false;
    b.notANumber = (b.m << 1) != 0;
    return b;
  }
  // Subnormals share the scale of the smallest normal exponent.
  b.q = std::max(biased, 1) - 16383 - 63;
  if (b.m != 0) {
    int shift = std::countl_zero(b.m);
    b.m <<= shift;
    b.q -= shift;
  }
  return b;
}

// floor(n·log10 2) for the binary exponents of the format, to within one;
// the digit search below corrects the estimate either way.
int DecimalExponentEstimate(int n) {
  return int((std::int64_t(n) * 1292913986LL) >> 32);  // log10(2)·2^32
}

// A natural number in 64-bit limbs, least significant first, just big enough
// for m·5^4970 (the smallest subnormal scaled to 19 digits, 11 600 bits) and
// for m·2^11407 (the largest finite number before its division by 5^4913).
class BigNumber {
 public:
  explicit BigNumber(std::uint64_t value) {
    limb_[0] = value;
    size_ = value != 0 ? 1 : 0;
  }

  void MultiplySmall(std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      U128 p = U128(limb_[i]) * factor + carry;
      limb_[i] = std::uint64_t(p);
      carry = std::uint64_t(p >> 64);
    }
    if (carry != 0) Push(carry);
  }

  // Floor division.
  void DivideSmall(std::uint64_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      U128 current = (U128(remainder) << 64) | limb_[i];
      limb_[i] = std::uint64_t(current / divisor);
      remainder = std::uint64_t(current % divisor);
    }
    Trim();
  }

  void MultiplyByPowerOfFive(int k) {
    for (; k >= kMaxFastPower; k -= kMaxFastPower) MultiplySmall(kPowersOfFive[kMaxFastPower]);
    MultiplySmall(kPowersOfFive[std::size_t(k)]);
  }

  void DivideByPowerOfFive(int k) {
    for (; k >= kMaxFastPower; k -= kMaxFastPower) DivideSmall(kPowersOfFive[kMaxFastPower]);
    DivideSmall(kPowersOfFive[std::size_t(k)]);
  }

  // Multiplies by 2^bits for bits >= 0, floor-divides by 2^-bits otherwise.
  void Scale2(int bits) {
    if (bits >= 0) {
      ShiftLeft(bits);
    } else {
      ShiftRight(-bits);
    }
  }

  // The value, which the caller knows to be below 2^128.
  U128 Low128() const {
    if (size_ > 2) std::abort();
    U128 v = 0;
    for (int i = size_ - 1; i >= 0; --i) v = (v << 64) | limb_[i];
    return v;
  }

 private:
  static constexpr int kCapacity = 200;

  void Push(std::uint64_t value) {
    if (size_ == kCapacity) std::abort();
    limb_[size_++] = value;
  }
  void Trim() {
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }

  void ShiftLeft(int bits) {
    int words = bits / 64;
    int rest = bits % 64;
    if (size_ == 0) return;
    if (size_ + words + 1 > kCapacity) std::abort();
    limb_[size_ + words] = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      U128 v = U128(limb_[i]) << rest;
      limb_[i + words + 1] |= std::uint64_t(v >> 64);
      limb_[i + words] = std::uint64_t(v);
    }
    std::fill(limb_.begin(), limb_.begin() + words, 0U);
    size_ += words + 1;
    Trim();
  }

  void ShiftRight(int bits) {
    int words = bits / 64;
    int rest = bits % 64;
    if (words >= size_) {
      size_ = 0;
      return;
    }
    int newSize = size_ - words;
    for (int i = 0; i < newSize; ++i) {
      U128 v = limb_[i + words];
      if (i + words + 1 < size_) v |= U128(limb_[i + words + 1]) << 64;
      limb_[i] = std::uint64_t(v >> rest);
    }
    size_ = newSize;
    Trim();
  }

  std::array<std::uint64_t, kCapacity> limb_{};
  int size_ = 0;
};

// floor(m·2^q·10^k), exactly, for any exponents; the caller keeps it below
// 2^128. Kept out of line: only magnitudes outside 1E-9 to 1E19 come here.
[[gnu::noinline]] U128 ScaledFloorExact(std::uint64_t m, int q, int k) {
  BigNumber b(m);
  if (k >= 0) {
    b.MultiplyByPowerOfFive(k);
    b.Scale2(q + k);
  } else {
    // Multiply by the power of two before dividing: successive floors of
    // exact quotients give the floor of the whole quotient.
    b.Scale2(q + k);
    b.DivideByPowerOfFive(-k);
  }
  return b.Low128();
}

// The first 19 significant digits of m·2^q, cut off (not rounded): n in
// [10^18, 10^19) and the decimal exponent of its first digit.
struct LeadingDigits {
  std::uint64_t n = 0;
  int exp10 = 0;
};

// With g the decimal exponent, k = 18 - g puts 19 digits before the point:
// floor(x·10^k) = floor(m·5^k·2^(q+k)), a product and a shift when 5^k fits
// 64 bits. A wrong estimate of g shows as 20 or 18 digits and is corrected.
LeadingDigits FindLeadingDigits(std::uint64_t m, int q) {
  int g = DecimalExponentEstimate(q + 63);
  for (;;) {
    int k = 18 - g;
    int shift = -(q + k);
    U128 n;
    if (k >= 0 && k <= kMaxFastPower && shift >= 0 && shift <= 127) {
      n = (U128(m) * kPowersOfFive[std::size_t(k)]) >> shift;
    } else {
      n = ScaledFloorExact(m, q, k);
    }
    if (n >= kTen19) {
      ++g;
    } else if (n < kTen18) {
      --g;
    } else {
      return {std::uint64_t(n), g};
    }
  }
}

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = char('0' + i / 10);
    pairs[2 * i + 1] = char('0' + i % 10);
  }
  return pairs;
}();

// Writes the decimal digits of v (none for 0) so that they end just before
// `end`; returns where they begin. Two digits per division halve the chain of
// dependent divisions.
char* WriteDigitsBefore(std::uint64_t v, char* end) {
  while (v >= 100) {
    std::size_t pair = std::size_t(v % 100);
    v /= 100;
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * pair], 2);
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * std::size_t(v)], 2);
  } else if (v > 0) {
    *--end = char('0' + v);
  }
  return end;
}

// Writes "-d.dddddddddddddddddE+eeee" for the 18 digits r and decimal exponent e.
int WriteExponentForm(bool negative, std::uint64_t r, int e, char* text) {
  int len = 0;
  if (negative) text[len++] = '-';
  char digits[20];
  WriteDigitsBefore(r, digits + kSignificantDigits);
  text[len++] = digits[0];
  text[len++] = '.';
  std::memcpy(text + len, digits + 1, kSignificantDigits - 1);
  len += kSignificantDigits - 1;
  text[len++] = 'E';
  text[len++] = '+';
  for (int place = 1000; place >= 1; place /= 10) text[len++] = char('0' + (e / place) % 10);
  return len;
}

// Writes the sign, the integer digits ("0" when there are none) and, for
// d > 0, "." and d decimals of the number whose digits in units of 10^-d are
// the `count` characters before `end`; returns the length.
int WriteFixedForm(bool negative, const char* end, int count, int d, char* text) {
  int len = 0;
  if (negative) text[len++] = '-';
  int integerDigits = count - d;
  if (integerDigits <= 0) {
    text[len++] = '0';
  } else {
    std::memcpy(text + len, end - count, std::size_t(integerDigits));
    len += integerDigits;
  }
  if (d > 0) {
    text[len++] = '.';
    int zeros = std::max(-integerDigits, 0);
    std::memset(text + len, '0', std::size_t(zeros));
    len += zeros;
    int shown = d - zeros;
    std::memcpy(text + len, end - shown, std::size_t(shown));
    len += shown;
  }
  return len;
}

}  // namespace

void AppendFormatReal(std::string& out, ExtReal x, int width, int decimals) {
  int d = std::clamp(decimals, 0, kSignificantDigits);
  int w = std::clamp(width, 0, kMaxFormattedLength);
  Binary b = Decompose(x);

  // Longest texts: 1 sign + 36 integer digits + "." + 18 decimals, or the
  // 26 characters of the exponent form.
  char text[64];
  int len = 0;
  if (!b.finite) {
    const char* word = b.notANumber ? "NaN" : (b.negative ? "-Inf" : "Inf");
    len = int(std::strlen(word));
    std::memcpy(text, word, std::size_t(len));
  } else {
    bool negative = b.negative && b.m != 0;
    // The digits of the result in units of 10^-d, without leading zeros, end
    // at the end of `digits`; there are `count` of them.
    char digits[64];
    char* const end = digits + sizeof digits;
    int count = 0;
    bool exponentForm = false;
    // Below 10^-(d+1), even after the rounding to 18 digits, the value is
    // under half a unit of the last decimal and shows as zero.
    if (b.m != 0 && DecimalExponentEstimate(b.q + 63) > -(d + 4)) {
      LeadingDigits lead = FindLeadingDigits(b.m, b.q);
      std::uint64_t r = lead.n / 10;
      if (lead.n % 10 >= 5) ++r;
      int e = lead.exp10;
      if (r == kTen18) {
        r = kTen17;
        ++e;
      }
      // r holds the 18 significant digits; its last one has the place 10^(e-17).
      if (e >= kExponentFormFrom) {
        exponentForm = true;
        len = WriteExponentForm(negative, r, e, text);
      } else {
        int dropped = (kSignificantDigits - 1 - e) - d;
        if (dropped <= 0) {
          std::memset(end + dropped, '0', std::size_t(-dropped));
          count = int((end + dropped) - WriteDigitsBefore(r, end + dropped));
          count += -dropped;
        } else if (dropped <= kSignificantDigits) {
          std::uint64_t p = r / kPowersOfTen[std::size_t(dropped - 1)];
          std::uint64_t u = p / 10;
          if (p % 10 >= 5) ++u;
          count = int(end - WriteDigitsBefore(u, end));
        }
      }
    }
    if (!exponentForm) len = WriteFixedForm(negative, end, count, d, text);
  }
  if (len < w) out.append(std::size_t(w - len), ' ');
  out.append(text, std::size_t(len));
}

std::string FormatReal(ExtReal x, int width, int decimals) {
  std::string text;
  AppendFormatReal(text, x, width, decimals);
  return text;
}

std::string FormatTrimmed(ExtReal x, int maxDecimals) {
  std::string text = FormatReal(x, 0, maxDecimals);
  if (text.find('.') == std::string::npos || text.find('E') != std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string PrintfFixed(ExtReal x, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, x);
  return text;
}

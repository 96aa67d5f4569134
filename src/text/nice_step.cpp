// The factor of the grid step from the mantissa of the range's decimal
// logarithm; the thresholds sit near log10 of 1.5, 3 and 6.
#include "text/nice_step.h"

#include <cmath>

namespace {

ExtReal Frac(ExtReal x) { return x - std::trunc(x); }

// exp(n * ln 10) for n from -24 to 24 as the x86-64 GNU C library computes
// it, to the last bit: the grid lines and labels of the plot are placed from
// these, and the long double exp of other C libraries (MinGW-w64's) differs
// in the last bit for some n, which moved a line by a pixel. Outside the table
// std::exp gives the power.
constexpr int kTabledPowers = 24;
constexpr ExtReal kPowersOfTen[2 * kTabledPowers + 1] = {
    0x9.abe14cd44753b61p-83L,  // 10^-24
    0xc.16d9a0095928a25p-80L,  // 10^-23
    0xf.1c90080baf72c94p-77L,  // 10^-22
    0x9.71da05074da7bf2p-73L,  // 10^-21
    0xb.ce5086492111adap-70L,  // 10^-20
    0xe.c1e4a7db69561b2p-67L,  // 10^-19
    0x9.392ee8e921d5cffp-63L,  // 10^-18
    0xb.877aa3236a4b459p-60L,  // 10^-17
    0xe.69594bec44de156p-57L,  // 10^-16
    0x9.01d7cf73ab0acc6p-53L,  // 10^-15
    0xb.424dc35095cd812p-50L,  // 10^-14
    0xe.12e13424bb40e1ap-47L,  // 10^-13
    0x8.cbccc096f5088d2p-43L,  // 10^-12
    0xa.febff0bcb24aaf4p-40L,  // 10^-11
    0xd.be6fecebdedd5b5p-37L,  // 10^-10
    0x8.9705f4136b4a593p-33L,  // 10^-9
    0xa.bcc77118461cefbp-30L,  // 10^-8
    0xd.6bf94d5e57a42bep-27L,  // 10^-7
    0x8.637bd05af6c69b9p-23L,  // 10^-6
    0xa.7c5ac471b47841fp-20L,  // 10^-5
    0xd.1b71758e219652bp-17L,  // 10^-4
    0x8.3126e978d4fdf3dp-13L,  // 10^-3
    0xa.3d70a3d70a3d70ap-10L,  // 10^-2
    0xc.cccccccccccccccp-7L,   // 10^-1
    0x8p-3L,                   // 10^0
    0xap+0L,                   // 10^1
    0xc.800000000000001p+3L,   // 10^2
    0xf.9fffffffffffffdp+6L,   // 10^3
    0x9.c40000000000001p+10L,  // 10^4
    0xc.350000000000004p+13L,  // 10^5
    0xf.423fffffffffffap+16L,  // 10^6
    0x9.8967fffffffffffp+20L,  // 10^7
    0xb.ebc200000000002p+23L,  // 10^8
    0xe.e6b280000000006p+26L,  // 10^9
    0x9.502f90000000007p+30L,  // 10^10
    0xb.a43b7400000000cp+33L,  // 10^11
    0xe.8d4a50ffffffff5p+36L,  // 10^12
    0x9.184e729fffffffcp+40L,  // 10^13
    0xb.5e620f47ffffffep+43L,  // 10^14
    0xe.35fa931a000001ep+46L,  // 10^15
    0x8.e1bc9bf04000003p+50L,  // 10^16
    0xb.1a2bc2ec4fffff1p+53L,  // 10^17
    0xd.e0b6b3a7640000cp+56L,  // 10^18
    0x8.ac7230489e7fff9p+60L,  // 10^19
    0xa.d78ebc5ac62000fp+63L,  // 10^20
    0xd.8d726b7177a7ffcp+66L,  // 10^21
    0x8.78678326eac9011p+70L,  // 10^22
    0xa.968163f0a57b402p+73L,  // 10^23
    0xd.3c21bcecceda0ecp+76L,  // 10^24
};

ExtReal PowerOfTen(ExtReal n, ExtReal ln10) {
  if (n >= -kTabledPowers && n <= kTabledPowers) return kPowersOfTen[int(n) + kTabledPowers];
  return std::exp(n * ln10);
}

}  // namespace

ExtReal NiceStep(ExtReal range) {
  const ExtReal ln10 = std::log(10.0L);
  const ExtReal L = std::log(range) / ln10;
  // Frac of a negative L is negative; adding 1 before the second Frac moves
  // it into [0, 1) without changing a positive one.
  const ExtReal f = Frac(Frac(L) + 1.0L);
  ExtReal factor;
  if (f < 0.18L) {
    factor = 0.2L;
  } else if (f < 0.48L) {
    factor = 0.5L;
  } else if (f < 0.78L) {
    factor = 1.0L;
  } else {
    factor = 2.0L;
  }
  return factor * PowerOfTen(std::trunc(L - f), ln10);
}

// The one text form of numbers, shared by the plot file, the console summary and
// the plot labels: fixed point with a given width and number of decimals,
// computed from the exact binary value, so every extended-precision number
// prints the same on every run and every machine.
#pragma once

#include <string>

#include "numerics/ext_real.h"

// The longest text FormatReal returns, padding included.
inline constexpr int kMaxFormattedLength = 255;

// The text of x in fixed-point notation:
//  - |x| is first rounded to 18 significant decimal digits, then to `decimals`
//    digits after the point; each rounding takes a first dropped digit of 5 or
//    more up by one unit in the last kept place (halves away from zero), with
//    carries into new digits (0.9996 with 3 decimals gives "1.000", 999.5 with
//    0 decimals gives "1000"). Both roundings work on the exact decimal value
//    of the binary number, so ties such as 1234567890123456785 are exact.
//  - The text is "-" when x is negative (also when only zeros show: -0.0001
//    with 3 decimals gives "-0.000"; -0.0 is not negative and gives "0.000"),
//    then the integer digits without leading zeros ("0" below 1), then, when
//    decimals > 0, "." and exactly `decimals` digits. No "+" and no exponent.
//  - Shorter texts get blanks in front up to `width` characters; a longer text
//    is never cut, so width 0 gives the bare number.
// Open cases, as chosen here:
//  - decimals above 18 act as 18, negative decimals as 0; a negative width acts
//    as 0, a width above kMaxFormattedLength as kMaxFormattedLength.
//  - A magnitude that is 1E36 or more after the rounding to 18 significant
//    digits is written in exponent form with all 18 digits, whatever
//    `decimals` asks: "-1.23456789012345678E+0036" (sign as above, one digit,
//    ".", 17 digits, "E+", the decimal exponent in 4 digits), padded to width.
//  - Infinities and not-a-number (the floating-point traps keep them out of
//    the program's arithmetic) are written "Inf", "-Inf" and "NaN", padded.
// Reads and changes no state and raises no floating-point exception for any
// argument: the digits come from integer arithmetic on the bits of x.
std::string FormatReal(ExtReal x, int width, int decimals);

// The same text appended to `out`, for writers that build a line from many
// numbers without a string per number.
void AppendFormatReal(std::string& out, ExtReal x, int width, int decimals);

// FormatReal(x, 0, maxDecimals) without the trailing zeros of its decimals
// (and without the point when none is left): the short form in which messages
// name a length, "101.6" and "2000" rather than "101.600000".
std::string FormatTrimmed(ExtReal x, int maxDecimals);

// x with `decimals` decimals as the C library prints it ("%.*Lf": its own
// rounding, "-0" kept), for the texts beyond the classic run that have
// always been written so (the comparison, the sheet to fill in).
std::string PrintfFixed(ExtReal x, int decimals);

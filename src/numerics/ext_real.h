// The one number type of the program: 80-bit x87 extended precision on x86-64.
#pragma once

#include <limits>

using ExtReal = long double;

#if defined(__x86_64__) || defined(__i386__)
static_assert(std::numeric_limits<ExtReal>::digits == 64,
              "every printed figure assumes the 64-bit mantissa of x87 extended precision");
#endif

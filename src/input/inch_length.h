// Inches to millimetres in decimal: 25.4 mm is exact as a decimal but not as a
// binary fraction, so a length written in inches is converted as the decimal
// it was written as, and rounded once.
#pragma once

#include "numerics/ext_real.h"

// The extended-precision number nearest to 25.4 times the shortest decimal
// that reads back as `inches` (the number as the sheet wrote it): 144.06 in
// gives the number nearest to 3659.124, which prints as 3659.124. Finite
// input only.
ExtReal InchesToMm(ExtReal inches);

// Floating-point trap control for x87 and SSE arithmetic.
#include "runtime/fp_traps.h"

void EnableFloatingPointTraps() {
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(kFloatingPointFaults);
}

MaskedFloatingPointTraps::MaskedFloatingPointTraps() : savedTraps_(fegetexcept()) {
  std::fegetexceptflag(&savedFlags_, FE_ALL_EXCEPT);
  fedisableexcept(FE_ALL_EXCEPT);
}

MaskedFloatingPointTraps::~MaskedFloatingPointTraps() {
  // A raised flag left pending in the x87 status word would trap at the next
  // x87 instruction once unmasked, blaming our arithmetic for the library's.
  std::feclearexcept(FE_ALL_EXCEPT);
  // Only flags of exceptions that stay untrapped: a trapped one set again
  // would fault at the next x87 instruction.
  std::fesetexceptflag(&savedFlags_, FE_ALL_EXCEPT & ~savedTraps_);
  feenableexcept(savedTraps_);
}

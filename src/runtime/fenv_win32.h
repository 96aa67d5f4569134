// The trap and mode controls of the floating-point environment that the GNU C
// library offers and MinGW-w64 does not, over the x87 control word and the
// SSE MXCSR register directly. The exception bits of FE_INVALID, FE_DIVBYZERO
// and FE_OVERFLOW are those of the x87 control and status words; MXCSR keeps
// the same bits shifted by 7 for its masks.
#pragma once

#include <cfenv>

inline constexpr int kMxcsrMaskShift = 7;
inline constexpr unsigned kMxcsrFlags = FE_ALL_EXCEPT;  // the sticky flags, bits 0-5

inline unsigned short ReadX87ControlWord() {
  unsigned short word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}
inline void WriteX87ControlWord(unsigned short word) { __asm__ volatile("fldcw %0" : : "m"(word)); }
inline unsigned ReadMxcsr() {
  unsigned value;
  __asm__ volatile("stmxcsr %0" : "=m"(value));
  return value;
}
inline void WriteMxcsr(unsigned value) { __asm__ volatile("ldmxcsr %0" : : "m"(value)); }

// The exceptions that trap (their masks clear), as the x87 control word says.
inline int fegetexcept() { return ~ReadX87ControlWord() & FE_ALL_EXCEPT; }

inline int feenableexcept(int excepts) {
  const int before = fegetexcept();
  excepts &= FE_ALL_EXCEPT;
  WriteX87ControlWord(static_cast<unsigned short>(ReadX87ControlWord() & ~excepts));
  WriteMxcsr(ReadMxcsr() & ~(unsigned(excepts) << kMxcsrMaskShift));
  return before;
}

inline int fedisableexcept(int excepts) {
  const int before = fegetexcept();
  excepts &= FE_ALL_EXCEPT;
  WriteX87ControlWord(static_cast<unsigned short>(ReadX87ControlWord() | excepts));
  WriteMxcsr(ReadMxcsr() | (unsigned(excepts) << kMxcsrMaskShift));
  return before;
}

// The control modes of both units (masks, rounding, the x87 precision), not
// their flags.
struct femode_t {
  unsigned short x87 = 0;
  unsigned mxcsr = 0;
};

inline int fegetmode(femode_t* mode) {
  mode->x87 = ReadX87ControlWord();
  mode->mxcsr = ReadMxcsr() & ~kMxcsrFlags;
  return 0;
}

inline int fesetmode(const femode_t* mode) {
  WriteX87ControlWord(mode->x87);
  WriteMxcsr((ReadMxcsr() & kMxcsrFlags) | (mode->mxcsr & ~kMxcsrFlags));
  return 0;
}

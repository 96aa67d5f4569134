// The handlers that lead to runtime errors on Windows: the floating-point
// exceptions of the x87 and SSE units, caught by a vectored exception handler,
// and the console set up as the program's byte streams.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "runtime/fp_traps.h"
#include "runtime/line_writer.h"
#include "runtime/runtime_error.h"
#include "runtime/safe_output_file.h"

namespace {

constexpr unsigned short kX87PrecisionBits = 0x0300;  // precision control: 64-bit mantissa
constexpr DWORD kMxcsrDivideByZeroFlag = 0x04;
constexpr DWORD kMxcsrOverflowFlag = 0x08;

// An SSE trap arrives as one code for all of them; the flags of MXCSR at the
// fault say which it was.
[[noreturn]] void EndWithSseTrap(DWORD mxcsr) {
  if ((mxcsr & kMxcsrDivideByZeroFlag) != 0) {
    EndWithRuntimeError(kRuntimeDivisionByZero, "division by zero");
  }
  if ((mxcsr & kMxcsrOverflowFlag) != 0) {
    EndWithRuntimeError(kRuntimeOverflow, "floating-point overflow");
  }
  EndWithRuntimeError(kRuntimeInvalidOperation, "invalid floating-point operation");
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  switch (info->ExceptionRecord->ExceptionCode) {
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      EndWithRuntimeError(kRuntimeDivisionByZero, "division by zero");
    case EXCEPTION_FLT_OVERFLOW:
      EndWithRuntimeError(kRuntimeOverflow, "floating-point overflow");
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_UNDERFLOW:
      EndWithRuntimeError(kRuntimeInvalidOperation, "invalid floating-point operation");
    case STATUS_FLOAT_MULTIPLE_FAULTS:
    case STATUS_FLOAT_MULTIPLE_TRAPS:
      EndWithSseTrap(info->ContextRecord->MxCsr);
    default:
      return EXCEPTION_CONTINUE_SEARCH;
  }
}

// The program writes its own CR LF and reads bytes: no stream may translate
// line ends. The console shows and gives UTF-8, the encoding of the files.
void UseBinaryStreamsAndUtf8Console() {
  _fmode = _O_BINARY;
  for (int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}

}  // namespace

void EndWithRuntimeError(int code, std::string_view what) noexcept {
  // Threads that fault together end the run once: the first writes its line
  // and exits, the others wait for the end; a fault of that thread itself
  // while it is at it ends the process at once.
  static std::atomic<DWORD> endingThread{0};
  const DWORD self = GetCurrentThreadId();
  DWORD first = 0;
  if (!endingThread.compare_exchange_strong(first, self)) {
    if (first == self) ExitProcess(UINT(code));
    for (;;) Sleep(INFINITE);
  }
  FlushOpenWritersQuietly();
  EndPendingOutputs();
  ExitProcess(UINT(ReportRuntimeError(code, what)));
}

void InstallRuntimeErrorHandlers() {
  UseBinaryStreamsAndUtf8Console();
  // No dialog box for a fault: the run ends with its status, as in a batch.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  AddVectoredExceptionHandler(1, OnException);
  InstallPendingOutputCleanup();
  // A Windows thread starts with the x87 unit rounding to 53 bits; the long
  // double arithmetic needs all 64, as on Linux, for the same figures (the
  // workers take this thread's control word).
  WriteX87ControlWord(static_cast<unsigned short>(ReadX87ControlWord() | kX87PrecisionBits));
  EnableFloatingPointTraps();
}

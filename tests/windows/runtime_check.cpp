// The runtime room on Windows, checked under Wine by scripts/wine-compare,
// where GoogleTest is not built: each case named on the command line ends the
// process as the POSIX build's tests expect of the same fault (the runtime
// error line on standard output and its number as the exit status), or
// prints what it finds.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/fp_traps.h"
#include "runtime/runtime_error.h"
#include "runtime/safe_output_file.h"
#include "runtime/worker_pool.h"

namespace {

volatile long double zeroX87 = 0.0L;  // volatile: the faults must not be folded away
volatile double zeroSse = 0.0;
volatile long double bigX87 = 1e4000L;
volatile double bigSse = 1e300;
volatile long double minusOne = -1.0L;

int Run(const std::string& name) {
  if (name == "x87-division") {
    volatile long double q = 1.0L / zeroX87;
    (void)q;
  } else if (name == "sse-division") {
    volatile double q = 1.0 / zeroSse;
    (void)q;
  } else if (name == "x87-overflow") {
    volatile long double q = bigX87 * bigX87;
    (void)q;
  } else if (name == "sse-overflow") {
    volatile double q = bigSse * bigSse;
    (void)q;
  } else if (name == "x87-invalid") {
    volatile long double q = zeroX87 / zeroX87;
    (void)q;
  } else if (name == "masked") {
    // Masked, a division by zero is an infinity and the run goes on.
    MaskedFloatingPointTraps masked;
    volatile long double q = 1.0L / zeroX87;
    std::printf("%s\n", q > 0.0L ? "infinity" : "wrong");
  } else if (name == "precision") {
    // The 64-bit mantissa of the x87 unit: 1 + 2^-63 is not 1.
    volatile long double tiny = 0x1p-63L;
    std::printf("%s\n", 1.0L + tiny != 1.0L ? "64 bits" : "53 bits");
  } else if (name == "cpus") {
    std::printf("%s\n", UsableCpuCount() >= 1 ? "cpus" : "none");
  } else if (name == "replace") {
    // An output written twice: the second replaces the first whole.
    for (const char* text : {"first\r\n", "second\r\n"}) {
      SafeOutputFile file("replaced-é.txt");
      file.Write(text, std::strlen(text));
      file.Commit();
    }
    std::printf("replaced\n");
  } else if (name == "pending") {
    // A file never committed leaves nothing behind.
    SafeOutputFile file("never.txt");
    file.Write("x", 1);
    std::printf("pending\n");
  } else if (name == "interrupted") {
    // Ctrl-C while a file is pending: the checker interrupts the wait.
    SafeOutputFile file("interrupted.txt");
    file.Write("x", 1);
    std::printf("waiting\n");
    std::fflush(stdout);
    Sleep(20000);
    std::printf("not interrupted\n");
  } else {
    std::printf("unknown case %s\n", name.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  InstallRuntimeErrorHandlers();
  return argc == 2 ? Run(argv[1]) : 2;
}

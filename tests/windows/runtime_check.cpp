// The runtime room on Windows, checked under Wine by scripts/wine-compare,
// where GoogleTest is not built: each case named on the command line ends the
// process as the POSIX build's tests expect of the same fault (the runtime
// error line on standard output and its number as the exit status), or
// prints what it finds.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/fp_traps.h"
#include "runtime/output_set.h"
#include "runtime/runtime_error.h"
#include "runtime/safe_output_file.h"
#include "runtime/worker_pool.h"

namespace {

volatile long double zeroX87 = 0.0L;  // volatile: the faults must not be folded away
volatile double zeroSse = 0.0;
volatile long double bigX87 = 1e4000L;
volatile double bigSse = 1e300;
volatile long double minusOne = -1.0L;

bool Exists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

void WriteOutput(const char* name, const char* text) {
  SafeOutputFile file(name);
  file.Write(text, std::strlen(text));
  file.Commit();
}

// Device names are written into, wherever and however they are spelt, and
// nothing is created beside them; other names are files.
bool DevicesWrittenInto() {
  for (const char* device : {"NUL", "nul", "nul.txt", "sub\\CON", "COM1:", "\\\\.\\NUL"}) {
    if (!IsWrittenInto(device)) return false;
  }
  for (const char* file : {"null", "nul-plot.txt", "COM0", "console.txt", "a\\LPT10"}) {
    if (IsWrittenInto(file)) return false;
  }
  // Nothing may appear in the folder (scripts/wine-compare lists it): no
  // temporary file, no file named NUL.
  WriteOutput("NUL", "into the device\r\n");
  return true;
}

// A set of two: neither name is taken until both are complete; a set given
// up leaves the earlier file as it was.
bool HeldTogether() {
  HoldOutputs(2);
  WriteOutput("held-a.txt", "a");
  if (Exists("held-a.txt")) return false;
  WriteOutput("held-b.txt", "b");
  if (!Exists("held-a.txt") || !Exists("held-b.txt")) return false;
  HoldOutputs(2);
  WriteOutput("held-a.txt", "again");
  DiscardHeldOutputs();
  WIN32_FILE_ATTRIBUTE_DATA data{};
  const bool kept =
      GetFileAttributesExA("held-a.txt", GetFileExInfoStandard, &data) && data.nFileSizeLow == 1;
  DeleteFileA("held-a.txt");
  DeleteFileA("held-b.txt");
  return kept;
}

// One file under two names: by its file index where it exists, by its path
// in any case where it does not, one device under any spelling.
bool SameFilesFound() {
  WriteOutput("input.txt", "readings");
  const std::vector<NamedFile> input = {{"input.txt", "the file"}};
  const std::vector<NamedFile> secondName = {{".\\INPUT.TXT", "--json"}};
  const std::vector<NamedFile> newTwice = {{"new.csv", "--csv"}, {"sub\\..\\NEW.csv", "--json"}};
  const std::vector<NamedFile> deviceTwice = {{"NUL", "--csv"}, {"nul.json", "--json"}};
  const std::vector<NamedFile> distinct = {{"new.csv", "--csv"}, {"NUL", "--json"}};
  const std::vector<NamedFile> noFolder = {{"missing\\new.csv", "--csv"}};
  const auto says = [](const std::string& fault, const char* words) {
    return fault.find(words) != std::string::npos;
  };
  const bool found = says(OutputSetFault(secondName, input), "the same file as the file") &&
                     says(OutputSetFault(newTwice, {}), "the same file as --csv") &&
                     says(OutputSetFault(deviceTwice, {}), "the same file as --csv") &&
                     OutputSetFault(distinct, input).empty() &&
                     says(OutputSetFault(noFolder, {}), "no such directory missing");
  DeleteFileA("input.txt");
  return found;
}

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
  } else if (name == "devices") {
    std::printf("%s\n", DevicesWrittenInto() ? "devices" : "wrong");
  } else if (name == "held") {
    std::printf("%s\n", HeldTogether() ? "held" : "wrong");
  } else if (name == "same") {
    std::printf("%s\n", SameFilesFound() ? "same" : "wrong");
  } else if (name == "descriptor") {
    // An output into the standard output: its bytes as written, at Commit.
    std::fflush(stdout);
    SafeOutputFile out = SafeOutputFile::IntoDescriptor(1, "standard output");
    out.Write("descriptor\n", 11);
    out.Commit();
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

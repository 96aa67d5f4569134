// The command line on Windows: split from the wide-character command line by
// the system's own rules (those main's arguments were split by), then UTF-8.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "runtime/program_arguments.h"
#include "runtime/wide_path_win32.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr || count != argc) {
    if (wide != nullptr) LocalFree(wide);
    return std::vector<std::string>(argv, argv + argc);
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

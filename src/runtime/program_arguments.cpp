// The command line on POSIX systems: the bytes main received.
#include "runtime/program_arguments.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

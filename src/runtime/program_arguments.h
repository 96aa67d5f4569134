// The command line as UTF-8 text, whatever the system hands main.
#pragma once

#include <string>
#include <vector>

// The arguments of the run, argv[0] first, in UTF-8. On POSIX systems these
// are argv's bytes; on Windows, whose main receives them in the ANSI code page
// (where a name outside it is lost), they are read from the wide-character
// command line instead.
std::vector<std::string> ProgramArguments(int argc, char** argv);

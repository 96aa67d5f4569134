// Where a name leads, for telling whether two names are one file, and
// whether an output can be written at a name: the parts of the output set's
// checks that ask the system.
#pragma once

#include <string>

// The file a name leads to where one exists (the system's identity of it: a
// device and inode, a volume serial and file index), else the normalised
// path it would be created at, with links of its directories followed.
struct FileIdentity {
  bool exists = false;
  unsigned long long volume = 0;
  unsigned long long index = 0;
  std::string normalised;
};

FileIdentity IdentifyFile(const std::string& path);

// Why no output can be written at path, as the words after "NAME: " ("is a
// directory", "no such directory DIR"); "" when it can.
std::string OutputPathFault(const std::string& path);

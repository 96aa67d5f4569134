// Opening for reading on POSIX systems, where a name is its bytes.
#include "runtime/open_for_reading.h"

#include <fcntl.h>

int OpenForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

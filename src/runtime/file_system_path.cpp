// File system paths on POSIX systems: a name is its bytes.
#include "runtime/file_system_path.h"

std::filesystem::path FileSystemPath(const std::string& name) {
  return std::filesystem::path(name);
}

std::string PathName(const std::filesystem::path& path) { return path.string(); }

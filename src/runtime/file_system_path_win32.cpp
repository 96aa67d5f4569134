// File system paths on Windows: through UTF-16, the system's own form.
#include "runtime/file_system_path.h"
#include "runtime/wide_path_win32.h"

std::filesystem::path FileSystemPath(const std::string& name) {
  return std::filesystem::path(WidePath(name));
}

std::string PathName(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

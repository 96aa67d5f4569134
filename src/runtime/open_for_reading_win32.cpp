// Opening for reading on Windows: by the wide-character name, in binary mode
// (no CR LF translation, no stop at Ctrl-Z: the reader decides both).
#include <fcntl.h>
#include <io.h>

#include "runtime/open_for_reading.h"
#include "runtime/wide_path_win32.h"

int OpenForReading(const std::string& path) {
  return ::_wopen(WidePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

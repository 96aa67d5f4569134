// Error texts on Windows: the C runtime's own (the common ones read as on
// Linux: "No such file or directory", "Permission denied", "No space left on
// device").
#include <cstring>

#include "runtime/errno_text.h"

const char* ErrnoText(int code) { return std::strerror(code); }

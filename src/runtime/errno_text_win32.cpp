// Error texts on Windows: the C runtime's own (the common ones read as on
// Linux: "No such file or directory", "Permission denied", "No space left on
// device").
#include "runtime/errno_text.h"

#include <cstring>

const char* ErrnoText(int code) { return std::strerror(code); }

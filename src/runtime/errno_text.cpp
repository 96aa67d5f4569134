// Error texts from the GNU C library: the description alone, never the
// "Unknown error N" that strerror makes up.
#include "runtime/errno_text.h"

#include <cstring>

const char* ErrnoText(int code) { return ::strerrordesc_np(code); }

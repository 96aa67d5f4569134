// The text of a system error number, as the runtime error lines give it.
#pragma once

// The description of errno value `code` ("No such file or directory"), or
// nullptr for a number the system does not know.
const char* ErrnoText(int code);

// Opening a file by its UTF-8 name for reading bytes.
#pragma once

#include <string>

// A file descriptor for reading path, untranslated and not inherited by child
// processes; -1 with errno set on failure.
int OpenForReading(const std::string& path);

// Names of files for std::filesystem and the standard streams, from the
// program's UTF-8 text and back.
#pragma once

#include <filesystem>
#include <string>

// The path named by `name`. On POSIX systems its bytes as they are; on
// Windows the UTF-16 name (the narrow one would go through the ANSI code
// page, which loses every character outside it).
std::filesystem::path FileSystemPath(const std::string& name);

// The name of `path` in the program's encoding (its bytes on POSIX, UTF-8 on
// Windows).
std::string PathName(const std::filesystem::path& path);

// Identities and writability by stat(2) and access(2).
#include "runtime/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "runtime/safe_output_file.h"

namespace {

// The directory a new file at path is created in.
std::string DirectoryOf(const std::string& path) {
  // A bare name such as out.txt has an empty parent, and stat fails on an empty path, so the
  // current directory is given as "."; a/out.txt gives a.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

}  // namespace

FileIdentity IdentifyFile(const std::string& path) {
  FileIdentity id;
  struct stat st;
  // stat follows symbolic links, so a link and the file it leads to get the same device and inode.
  if (::stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.volume = static_cast<unsigned long long>(st.st_dev);
    id.index = static_cast<unsigned long long>(st.st_ino);
    return id;
  }
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // Resolves links in the part of the path that exists and normalises the rest, so two spellings
  // of a file not yet created compare equal.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  id.normalised = (error ? absolute.lexically_normal() : canonical).string();
  return id;
}

std::string OutputPathFault(const std::string& path) {
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return "is a directory";
  if (exists && S_ISSOCK(st.st_mode)) return "is a socket, not a file";
  if (exists && IsWrittenInto(path)) {
    // Written into as a redirection would: the name itself must take writing.
    if (::access(path.c_str(), W_OK) != 0)
      return std::string("cannot be written: ") + std::strerror(errno);
    return "";
  }
  // An existing file that is not written into comes here too: its own permissions are not asked,
  // only its directory's.
  const std::string directory = DirectoryOf(path);
  struct stat dir;
  if (::stat(directory.c_str(), &dir) != 0) return "no such directory " + directory;
  if (!S_ISDIR(dir.st_mode)) return directory + " is not a directory";
  // Creating an entry in a directory takes both write and search permission.
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    return "cannot write in " + directory + ": " + std::strerror(errno);
  }
  return "";
}

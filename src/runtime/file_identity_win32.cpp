// Identities and writability on Windows: a file is known by its volume's
// serial number and its file index (GetFileInformationByHandle), which a
// second name or a hard link shares; a name not yet taken by its normalised
// full path, in capitals, as the file system compares names. A device name
// (NUL, CON) is one device wherever it is written.
#include <windows.h>

#include <cwctype>
#include <filesystem>
#include <system_error>

#include "runtime/file_identity.h"
#include "runtime/file_system_path.h"
#include "runtime/safe_output_file.h"
#include "runtime/wide_path_win32.h"

namespace {

std::string Capitals(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return Utf8FromWide(text);
}

// The open file of path, for asking what it is; no access to its data, and
// a directory opens too.
HANDLE OpenToInspect(const std::string& path) {
  return CreateFileW(WidePath(path).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::string DirectoryOf(const std::string& path) {
  const std::filesystem::path parent = FileSystemPath(path).parent_path();
  return parent.empty() ? "." : PathName(parent);
}

}  // namespace

FileIdentity IdentifyFile(const std::string& path) {
  FileIdentity id;
  if (IsWrittenInto(path)) {
    // The device itself, named without its folder or extension.
    std::filesystem::path name = FileSystemPath(path).filename().stem();
    id.normalised = "\\\\.\\" + Capitals(name.native());
    return id;
  }
  const HANDLE file = OpenToInspect(path);
  if (file != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (known) {
      id.exists = true;
      id.volume = info.dwVolumeSerialNumber;
      id.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
      return id;
    }
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(FileSystemPath(path), error);
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  id.normalised = Capitals((error ? absolute.lexically_normal() : canonical).native());
  return id;
}

std::string OutputPathFault(const std::string& path) {
  if (IsWrittenInto(path)) {
    // Written into as a redirection would: the device must take writing.
    const HANDLE device =
        CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE) return "cannot be written: Permission denied";
    CloseHandle(device);
    return "";
  }
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return "is a directory";
  }
  // Whether this process may create a file in the directory is told only by
  // trying (the read-only attribute of a folder does not say it): the
  // temporary file's creation reports that.
  const std::string directory = DirectoryOf(path);
  const DWORD folder = GetFileAttributesW(WidePath(directory).c_str());
  if (folder == INVALID_FILE_ATTRIBUTES) return "no such directory " + directory;
  if ((folder & FILE_ATTRIBUTE_DIRECTORY) == 0) return directory + " is not a directory";
  return "";
}

// The checks of a run's outputs against each other and against its inputs.
#include "runtime/output_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "runtime/safe_output_file.h"

namespace {

// Where a name leads: the file it names where one exists, else the path it
// would be created at, with links of its directories followed.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string normalised;
};

FileIdentity Identify(const std::string& path) {
  FileIdentity id;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
  }
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  id.normalised = (error ? absolute.lexically_normal() : canonical).string();
  return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists != b.exists) return false;
  if (a.exists) return a.device == b.device && a.inode == b.inode;
  return a.normalised == b.normalised;
}

std::string Named(const NamedFile& file) { return file.role + " " + file.path; }

// The directory a new file at path is created in.
std::string DirectoryOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

// Why this one output cannot be written, or "".
std::string WritableFault(const NamedFile& output) {
  struct stat st;
  const bool exists = ::stat(output.path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Named(output) + ": is a directory";
  if (exists && S_ISSOCK(st.st_mode)) return Named(output) + ": is a socket, not a file";
  if (exists && IsWrittenInto(output.path)) {
    // Written into as a redirection would: the name itself must take writing.
    if (::access(output.path.c_str(), W_OK) != 0) {
      return Named(output) + ": cannot be written: " + std::strerror(errno);
    }
    return "";
  }
  const std::string directory = DirectoryOf(output.path);
  struct stat dir;
  if (::stat(directory.c_str(), &dir) != 0) {
    return Named(output) + ": no such directory " + directory;
  }
  if (!S_ISDIR(dir.st_mode)) return Named(output) + ": " + directory + " is not a directory";
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    return Named(output) + ": cannot write in " + directory + ": " + std::strerror(errno);
  }
  return "";
}

}  // namespace

std::string OutputSetFault(const std::vector<NamedFile>& outputs,
                           const std::vector<NamedFile>& inputs) {
  std::vector<FileIdentity> inputIds;
  for (const NamedFile& input : inputs) inputIds.push_back(Identify(input.path));
  std::vector<FileIdentity> outputIds;
  for (const NamedFile& output : outputs) {
    const FileIdentity id = Identify(output.path);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (SameFile(id, inputIds[i]))
        return Named(output) + ": the same file as " + Named(inputs[i]);
    }
    for (std::size_t i = 0; i < outputIds.size(); ++i) {
      if (SameFile(id, outputIds[i])) {
        return Named(output) + ": the same file as " + Named(outputs[i]);
      }
    }
    const std::string fault = WritableFault(output);
    if (!fault.empty()) return fault;
    outputIds.push_back(id);
  }
  return "";
}

OutputSet::OutputSet(int count) { HoldOutputs(count); }

OutputSet::~OutputSet() { DiscardHeldOutputs(); }

void OutputSet::Complete() { ReleaseHeldOutputs(); }

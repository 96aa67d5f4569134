// Runs the built program as a child process in a directory of its own, with a
// given standard input, and collects what it printed and its exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ProgramRun {
  std::string out;         // standard output, bytes as written
  std::string err;         // standard error
  int exitStatus = -1;     // exit status, or 128 + signal number if it died of a signal
  bool timedOut = false;   // killed (SIGKILL) for running past RunLimits::timeoutMs
  long maxResidentKb = 0;  // the child's peak resident set size
};

// Bounds on a child run, 0 meaning none. A child that runs longer than
// timeoutMs is killed with SIGKILL; addressSpaceBytes is set as its RLIMIT_AS
// before the program starts, so an allocation past it fails inside the
// program (which reports heap exhaustion) instead of taking the machine's
// memory.
struct RunLimits {
  int timeoutMs = 0;
  unsigned long long addressSpaceBytes = 0;
};

// A fresh empty directory under the system's temporary directory, removed
// with everything in it when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes bytes to a file in the directory and returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const;
  // The bytes of a file in the directory ("" if it does not exist).
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Runs `program` with `arguments` in directory `dir`, feeding `input` on
// standard input (then its end). Environment variables in `environment`
// ("NAME=value") replace the inherited ones of the same name; DISPLAY and
// WAYLAND_DISPLAY are removed unless given there.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& dir, const std::string& input = "",
                      const std::vector<std::string>& environment = {},
                      const RunLimits& limits = {});

// The path of the zonal executable under test.
std::string ZonalBinary();

// Reads a whole file; "" if it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

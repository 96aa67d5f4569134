// Runs the built program as a child process in a directory of its own, with a
// given standard input, and collects what it printed and its exit status.
#pragma once

#include <sys/types.h>

#include <chrono>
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

// A program started as RunProgram starts it (same directory and environment
// rules), but whose standard input stays open until the test closes it, so
// that the test decides when and how each of the program's waits ends while
// it looks at what the program shows meanwhile. Standard output and standard
// error are collected whenever the object is asked about the program; they
// never fill up and block it. The destructor closes standard input and, if
// the program is still running, kills it (SIGKILL) and reaps it. SIGPIPE is
// ignored from the first start on, so input to a program that has gone fails
// instead of ending the test.
//
// With terminalInput, standard input is a terminal (the slave of a pseudo
// terminal, echo off) instead of a pipe, as for a person at a console; the
// test types on it with WriteInput ("\n" for Enter, "\x04" at the start of a
// line for the end of input).
class RunningProgram {
 public:
  using Duration = std::chrono::steady_clock::duration;

  RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& dir, const std::vector<std::string>& environment = {},
                 bool terminalInput = false);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Writes all of text to the program's standard input; false if that could
  // not be done (input closed, or the program has gone).
  bool WriteInput(const std::string& text);
  // Ends the program's standard input (again: no effect).
  void CloseInput();
  // True while the program has not ended; takes what it has written so far.
  bool Running();
  // The exit status (128 + signal number for a signal) once the program has
  // ended within `limit`, with all its output taken; -1 if it is still
  // running then. Output that a process left behind by the program keeps
  // writing is taken up to the same limit.
  int WaitForExit(Duration limit);
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Takes what is ready on standard output and error, waiting up to
  // timeoutMs for some; false once both have reached their end.
  bool Collect(int timeoutMs);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::string out_;
  std::string err_;
};

// The path of the zonal executable under test.
std::string ZonalBinary();

// Reads a whole file; "" if it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

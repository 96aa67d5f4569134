// Output files that replace their name only when they are complete: each is
// written as a new temporary file beside its final name and renamed over that
// name in one step, so an earlier file stays whole through any failure, signal
// or concurrent run, and a link, FIFO or device at the name is replaced, never
// written through or opened.
#pragma once

#include <cstddef>
#include <string>

// One output file on its way to its final name.
//
// The temporary file is ".NAME.XXXXXX" in the directory of the final path
// (XXXXXX six random letters and digits; NAME cut where it would not fit in a
// file name), created exclusively (O_EXCL, never through a link) with mode
// 0666 less the umask, as a plain create gives. Its
// name is entered in a fixed table of pending files from which
// RemovePendingOutputs removes it, until Commit has renamed it or the object
// is gone (the destructor removes a file that was never committed, so a run
// left by an exception leaves nothing behind).
class SafeOutputFile {
 public:
  // Creates the temporary file for finalPath. A final name taken by a
  // directory, a temporary file that cannot be created, or a table of pending
  // files that is full ends the run with a runtime error "creating
  // <finalPath>: <cause>" and the system's error number (21 for a directory).
  explicit SafeOutputFile(std::string finalPath);
  ~SafeOutputFile();
  SafeOutputFile(SafeOutputFile&& other) noexcept;
  SafeOutputFile& operator=(SafeOutputFile&&) = delete;
  SafeOutputFile(const SafeOutputFile&) = delete;
  SafeOutputFile& operator=(const SafeOutputFile&) = delete;

  // Writes all of [data, data + size) to the temporary file, retrying after
  // signals; a failure ends the run with the runtime error "writing
  // <finalPath>: <cause>" (28 for a full disk, 27 past the file-size limit).
  void Write(const char* data, std::size_t size);

  // Puts the data written so far on the disk now (fdatasync), so that a
  // Commit with nothing written in between only closes and renames: a thread
  // that wrote the file can take the wait off the thread that commits it. A
  // failure ends the run as Commit's sync does. No effect after Commit.
  void Sync();

  // Puts the temporary file's data on the disk (fdatasync), closes it and
  // renames it over the final name, which then holds exactly the bytes
  // written. A failing sync, close or rename ends the run with a runtime
  // error naming the final path. No effect after the first call.
  void Commit();

  const std::string& finalPath() const { return finalPath_; }

 private:
  void Discard() noexcept;

  std::string finalPath_;
  int fd_ = -1;
  int slot_ = -1;  // index in the table of pending files, -1 once committed or removed
  bool synced_ = false;  // nothing written since the last Sync
};

// The number of output files that may be pending at once.
inline constexpr int kMaxPendingOutputs = 8;

// Removes (unlink) every temporary file still pending. Async-signal-safe: it
// reads only the fixed table and calls only unlink, so the runtime error path
// and the signal handlers call it on the way out, whichever way the process
// ends.
void RemovePendingOutputs() noexcept;

// RemovePendingOutputs for a process on its way out, from whichever thread
// ends it (a signal handler, the trap handler): a file that another thread is
// creating at that moment is waited for and removed too, and from then on no
// temporary file is created; a thread that would create one waits for the end
// of the process instead. Async-signal-safe.
void EndPendingOutputs() noexcept;

// Installs the handlers that, on SIGINT, SIGTERM, SIGHUP and SIGQUIT, remove
// the pending temporary files and then end the process by the same signal with
// its default action, so the exit status still says which signal it was. A
// signal that is ignored when this is called (a job started with nohup, or in
// the background of a shell) stays ignored. SIGKILL cannot be caught: it can
// leave a temporary file behind, which never replaces anything.
void InstallPendingOutputCleanup();

// Output files that replace their name only when they are complete: each is
// written as a new temporary file beside its final name and renamed over that
// name in one step, so an earlier file stays whole through any failure, signal
// or concurrent run, and a link at the name is replaced, never written
// through. A name that is not a file of ours to replace (a device, a FIFO, a
// socket, a link to one of them, such as /dev/stdout or a shell's process
// substitution) is opened and written as a shell's redirection would, and
// never replaced.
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
  // Where finalPath names a device, FIFO or socket (IsWrittenInto), nothing
  // is created: the bytes are kept, and Commit opens the name for writing
  // (O_WRONLY | O_CREAT | O_TRUNC, as a redirection) and writes them.
  explicit SafeOutputFile(std::string finalPath);
  // An output written into the open descriptor fd, such as the standard
  // output kept for an export: the bytes are kept and written by Commit;
  // `name` names it in runtime error lines. The descriptor is not closed.
  static SafeOutputFile IntoDescriptor(int fd, std::string name);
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
  // error naming the final path. No effect after the first call. While a set
  // of outputs is held (HoldOutputs), the file is synced and closed but keeps
  // its temporary name (and a written-into output its bytes) until the set
  // is complete.
  void Commit();

  const std::string& finalPath() const { return finalPath_; }

 private:
  SafeOutputFile(std::string name, int targetFd);
  void Discard() noexcept;

  std::string finalPath_;
  int fd_ = -1;
  int slot_ = -1;  // index in the table of pending files, -1 once committed or removed
  // Written into rather than replaced: the bytes until Commit, and the
  // descriptor to write them to (-1: open finalPath then).
  bool writtenInto_ = false;
  int targetFd_ = -1;
  std::string kept_;
  bool synced_ = false;  // nothing written since the last Sync
};

// True when path names something that exists and is not a regular file nor a
// directory, after following links: a character or block device, a FIFO, a
// socket; or a name the system keeps under /dev or /proc (/dev/stdout,
// /dev/fd/N), whatever file it leads to. Such an output is written into,
// never replaced.
bool IsWrittenInto(const std::string& path);

// The outputs of a run as one set: from HoldOutputs(count) on, the next count
// outputs to be committed are completed and held; when the last of them is,
// each written-into output is written, and then every file is renamed over
// its name, in the order they were completed. So a run that fails before all its files
// are complete leaves every earlier file as it was: a runtime error or a
// signal removes the held temporary files with the pending ones, and
// DiscardHeldOutputs removes them on any other way out. A count of 0 holds
// nothing.
void HoldOutputs(int count);
// Removes the temporary files held and forgets the set; nothing is renamed.
void DiscardHeldOutputs() noexcept;
// Renames (or writes) every output held now and stops holding, whether or
// not the set's count was reached.
void ReleaseHeldOutputs();

// The number of output files that may be pending at once.
inline constexpr int kMaxPendingOutputs = 16;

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

// Temporary files renamed over their final names, and the fixed table of the
// ones still pending that the signal handlers and the runtime error path clean.
#include "runtime/safe_output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/deferred_close.h"
#include "runtime/runtime_failure.h"

namespace {

constexpr std::size_t kMaxPathBytes = PATH_MAX;
constexpr int kRandomLetters = 6;
// Names are drawn afresh after a collision; 62^6 names make a hundred
// collisions in a row a sign of something else, reported as EEXIST.
constexpr int kMaxAttempts = 100;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// kOpening: the file of the slot's path is being created; whether it will
// exist is not known yet.
enum SlotState : int { kFree, kReserved, kOpening, kPending };

// A slot's path is written only while the slot is reserved, and read by the
// cleanup only while it is opening or pending; the state's release and acquire
// order the two, for a handler on this thread or another.
struct PendingSlot {
  std::atomic<int> state{kFree};
  char path[kMaxPathBytes]{};
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers read the slot states");

// Constant-initialised, so that a run which never writes a file never touches
// the table's pages.
constinit PendingSlot pendingSlots[kMaxPendingOutputs];

// Set once the process is on its way out (a terminating signal, a trap): no
// temporary file is created after that, so none can outlast the cleanup.
std::atomic<bool> outputsEnding{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handlers set it");

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

int ReserveSlot() {
  for (int i = 0; i < kMaxPendingOutputs; ++i) {
    int expected = kFree;
    if (pendingSlots[i].state.compare_exchange_strong(expected, kReserved)) return i;
  }
  return -1;
}

// Six letters and digits for the name; from the system's random source, or
// from the clock and the process id where that fails.
void FillRandomLetters(char* out, int attempt) {
  unsigned char bytes[kRandomLetters];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    using Bits = unsigned long long;
    Bits mix = static_cast<Bits>(now.tv_nsec) ^ (static_cast<Bits>(::getpid()) << 32) ^
               (static_cast<Bits>(attempt) * 0x9E3779B97F4A7C15ull);
    // Steps of a 64-bit linear congruential generator spread the mixture.
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(mix >> 56);
      mix = mix * 6364136223846793005ull + 1442695040888963407ull;
    }
  }
  for (int i = 0; i < kRandomLetters; ++i) out[i] = kAlphabet[bytes[i] % (sizeof kAlphabet - 1)];
}

// "DIR/.NAME." for "DIR/NAME" (".NAME." for a bare name) into out, leaving
// room for the random letters and the terminating zero; false if too long. A
// NAME too long to take the dot and the letters within NAME_MAX is cut: the
// temporary name must only be unique and say whose it is.
bool TemporaryPrefix(const std::string& finalPath, char* out, std::size_t& length) {
  const std::size_t slash = finalPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  constexpr std::size_t kMaxNameKept = NAME_MAX - 2 - kRandomLetters;
  const std::size_t nameKept = std::min(finalPath.size() - nameStart, kMaxNameKept);
  length = nameStart + nameKept + 2;
  if (length + kRandomLetters + 1 > kMaxPathBytes) return false;
  std::memcpy(out, finalPath.data(), nameStart);
  out[nameStart] = '.';
  std::memcpy(out + nameStart + 1, finalPath.data() + nameStart, nameKept);
  out[length - 1] = '.';
  out[length + kRandomLetters] = '\0';
  return true;
}

// fdatasync, retried after signals; 0, or the errno of a failure. A file
// system that cannot sync (EINVAL, ENOTSUP) has nothing to report.
int SyncData(int fd) {
  for (;;) {
    if (::fdatasync(fd) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == ENOTSUP || errno == ENOSYS) return 0;
    return errno;
  }
}

// An output that is complete and waits for the rest of its set: a temporary
// file under its pending slot, or the bytes for a written-into output.
struct HeldOutput {
  std::string finalPath;
  int slot = -1;
  bool writtenInto = false;
  int targetFd = -1;
  std::string kept;
};

// The set being held: how many outputs it still waits for, and those held.
int outputsAwaited = 0;
std::vector<HeldOutput> heldOutputs;

// Writes all of [p, p + size), retrying after signals; a failure ends the run
// with the runtime error "writing <name>: <cause>".
void WriteAllOrFail(int fd, const char* p, std::size_t size, const std::string& name) {
  while (size > 0) {
    const ssize_t done = ::write(fd, p, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      RuntimeErrorFromErrno(errno, "writing " + name);
    }
    p += done;
    size -= std::size_t(done);
  }
}

// What a shell's "> name" does: open (creating it if it is gone meanwhile),
// truncate what can be truncated, write, close.
void WriteInto(const std::string& finalPath, int targetFd, const std::string& data) {
  if (targetFd >= 0) {
    WriteAllOrFail(targetFd, data.data(), data.size(), finalPath);
    return;
  }
  int fd = -1;
  do {
    fd = ::open(finalPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RuntimeErrorFromErrno(errno, "opening " + finalPath);
  WriteAllOrFail(fd, data.data(), data.size(), finalPath);
  if (::close(fd) != 0 && errno != EINTR) RuntimeErrorFromErrno(errno, "closing " + finalPath);
}

// The file at finalPath (a link itself, not what it leads to, as the rename
// replaces the link), held open without access to it so that the rename
// over it does not remove it on the spot: CloseLater removes it off the
// run's path. -1 when there is none.
int HoldReplaced(const std::string& finalPath) {
  int fd = -1;
  do {
    fd = ::open(finalPath.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void RenameOver(int slotIndex, const std::string& finalPath) {
  PendingSlot& slot = pendingSlots[slotIndex];
  const int replaced = HoldReplaced(finalPath);
  if (::rename(slot.path, finalPath.c_str()) != 0) {
    const int error = errno;
    if (replaced >= 0) ::close(replaced);
    RuntimeErrorFromErrno(error, "replacing " + finalPath);
  }
  // A signal between the rename and this store finds no file by the old name.
  slot.state.store(kFree, std::memory_order_release);
  CloseLater(replaced);
}

void OnTerminatingSignal(int signal) {
  EndPendingOutputs();
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // not reached: the default action of each of these ends the process
}

}  // namespace

namespace {

bool UnderSystemTree(std::string_view path) {
  for (std::string_view tree : {"/proc/", "/dev/"}) {
    if (path.substr(0, tree.size()) == tree) return true;
  }
  return false;
}

// A name that the system keeps for a descriptor or a device, whatever it
// leads to: /dev/stdout, /dev/fd/63 (a shell's process substitution),
// /proc/self/fd/1. Standard output sent to a file makes /dev/stdout lead to a
// regular file, which a rename would put in place of the link for the whole
// machine.
bool IsSystemName(const std::string& path) {
  char resolved[PATH_MAX];
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  if (::realpath(directory.c_str(), resolved) != nullptr) {
    std::string dir = resolved;
    dir += '/';
    if (UnderSystemTree(dir)) return true;
  }
  char target[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
  return length > 0 && UnderSystemTree(std::string_view(target, std::size_t(length)));
}

}  // namespace

bool IsWrittenInto(const std::string& path) {
  struct stat target;
  if (::stat(path.c_str(), &target) != 0) return false;
  if (!S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) return true;
  return S_ISREG(target.st_mode) && IsSystemName(path);
}

SafeOutputFile::SafeOutputFile(std::string name, int targetFd)
    : finalPath_(std::move(name)), writtenInto_(true), targetFd_(targetFd) {}

SafeOutputFile SafeOutputFile::IntoDescriptor(int fd, std::string name) {
  return SafeOutputFile(std::move(name), fd);
}

SafeOutputFile::SafeOutputFile(std::string finalPath) : finalPath_(std::move(finalPath)) {
  // rename(2) cannot put a file over a directory; saying so now spares the
  // user a whole run that would fail at its end.
  struct stat existing;
  if (::lstat(finalPath_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    RuntimeErrorFromErrno(EISDIR, "creating " + finalPath_);
  }
  if (IsWrittenInto(finalPath_)) {
    writtenInto_ = true;
    return;
  }
  slot_ = ReserveSlot();
  if (slot_ < 0) RuntimeErrorFromErrno(EMFILE, "creating " + finalPath_);
  PendingSlot& slot = pendingSlots[slot_];
  std::size_t prefix = 0;
  if (!TemporaryPrefix(finalPath_, slot.path, prefix)) {
    slot.state.store(kFree);
    slot_ = -1;
    RuntimeErrorFromErrno(ENAMETOOLONG, "creating " + finalPath_);
  }
  // The cleaned signals wait while the file comes into being and its slot
  // becomes pending, so that none finds a file it does not know of; and the
  // slot is never pending for a name that another process holds.
  sigset_t cleaned, saved;
  sigemptyset(&cleaned);
  for (int signal : kCleanedSignals) sigaddset(&cleaned, signal);
  int error = EEXIST;
  for (int attempt = 0; attempt < kMaxAttempts && error == EEXIST; ++attempt) {
    FillRandomLetters(slot.path + prefix, attempt);
    ::pthread_sigmask(SIG_BLOCK, &cleaned, &saved);
    // Either the cleanup of a process on its way out finds this slot opening
    // and waits for it, or this thread finds the cleanup begun and creates
    // nothing (sequentially consistent, both: one of the two sees the other).
    slot.state.store(kOpening);
    if (outputsEnding.load()) {
      slot.state.store(kReserved);
      // The thread that ends the process is at it; this one waits for the end.
      for (;;) ::pause();
    }
    fd_ = ::open(slot.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = fd_ < 0 ? errno : 0;
    slot.state.store(fd_ >= 0 ? kPending : kReserved);
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  }
  if (fd_ < 0) {
    slot.state.store(kFree);
    slot_ = -1;
    RuntimeErrorFromErrno(error, "creating " + finalPath_);
  }
}

SafeOutputFile::SafeOutputFile(SafeOutputFile&& other) noexcept
    : finalPath_(std::move(other.finalPath_)),
      fd_(std::exchange(other.fd_, -1)),
      slot_(std::exchange(other.slot_, -1)),
      writtenInto_(std::exchange(other.writtenInto_, false)),
      targetFd_(std::exchange(other.targetFd_, -1)),
      kept_(std::move(other.kept_)),
      synced_(other.synced_) {}

SafeOutputFile::~SafeOutputFile() { Discard(); }

void SafeOutputFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (slot_ < 0) return;
  PendingSlot& slot = pendingSlots[slot_];
  // Removed while still pending: a signal now only removes it a second time.
  ::unlink(slot.path);
  slot.state.store(kFree, std::memory_order_release);
  slot_ = -1;
}

void SafeOutputFile::Write(const char* data, std::size_t size) {
  if (writtenInto_) {
    kept_.append(data, size);
    return;
  }
  synced_ = false;
  WriteAllOrFail(fd_, data, size, finalPath_);
}

void SafeOutputFile::Sync() {
  if (slot_ < 0) return;
  const int error = SyncData(fd_);
  if (error != 0) RuntimeErrorFromErrno(error, "writing " + finalPath_);
  synced_ = true;
}

void SafeOutputFile::Commit() {
  if (writtenInto_) {
    writtenInto_ = false;
    if (outputsAwaited > 0) {
      heldOutputs.push_back({finalPath_, -1, true, targetFd_, std::move(kept_)});
      if (--outputsAwaited == 0) ReleaseHeldOutputs();
      return;
    }
    WriteInto(finalPath_, targetFd_, kept_);
    return;
  }
  if (slot_ < 0) return;
  // On the disk before it takes the name, so that a crash of the system just
  // after the run cannot leave an empty file where the earlier one was; and a
  // network file system reports a full disk or quota only here or at close.
  if (!synced_) Sync();
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) RuntimeErrorFromErrno(errno, "closing " + finalPath_);
  if (outputsAwaited > 0) {
    // Still pending under its temporary name: a failure or signal before the
    // set is complete removes it like any other pending file.
    heldOutputs.push_back({finalPath_, std::exchange(slot_, -1), false, -1, {}});
    if (--outputsAwaited == 0) ReleaseHeldOutputs();
    return;
  }
  RenameOver(std::exchange(slot_, -1), finalPath_);
}

void HoldOutputs(int count) {
  DiscardHeldOutputs();
  outputsAwaited = std::max(count, 0);
}

void ReleaseHeldOutputs() {
  std::vector<HeldOutput> held = std::move(heldOutputs);
  heldOutputs.clear();
  outputsAwaited = 0;
  // The outputs written into go first: a full device or a reader gone fails
  // there, and then no file has been replaced yet. A rename hardly fails.
  for (const HeldOutput& output : held) {
    if (output.writtenInto) WriteInto(output.finalPath, output.targetFd, output.kept);
  }
  for (const HeldOutput& output : held) {
    if (!output.writtenInto) RenameOver(output.slot, output.finalPath);
  }
}

void DiscardHeldOutputs() noexcept {
  for (const HeldOutput& output : heldOutputs) {
    if (output.slot < 0) continue;
    PendingSlot& slot = pendingSlots[output.slot];
    ::unlink(slot.path);
    slot.state.store(kFree, std::memory_order_release);
  }
  heldOutputs.clear();
  outputsAwaited = 0;
}

void RemovePendingOutputs() noexcept {
  for (PendingSlot& slot : pendingSlots) {
    // A file that another thread is creating (its mask holds the signal back,
    // so the kernel hands the signal to a thread that does not) is waited for,
    // a microsecond's open, and removed too once it exists.
    int state = slot.state.load();
    while (state == kOpening) state = slot.state.load();
    if (state == kPending) ::unlink(slot.path);
  }
}

void EndPendingOutputs() noexcept {
  outputsEnding.store(true);
  RemovePendingOutputs();
}

void InstallPendingOutputCleanup() {
  struct sigaction action = {};
  action.sa_handler = OnTerminatingSignal;
  sigemptyset(&action.sa_mask);
  // One cleanup at a time: a second signal waits until the first has ended
  // the process.
  for (int signal : kCleanedSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kCleanedSignals) {
    struct sigaction current = {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if (current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

// Output files on Windows, replaced whole as on POSIX systems: a temporary
// file beside the final name, FlushFileBuffers, then MoveFileExW over the
// name (replace-existing, write-through); the fixed table of pending files is
// cleaned on Ctrl-C, Ctrl-Break and the closing of the console, and by the
// runtime error path. Names are UTF-8, passed to the wide-character calls.
// The object keeps the file as a C runtime descriptor over the system handle,
// the member the POSIX build keeps its descriptor in. A device name (NUL,
// CON, COM1, \\.\...) is written into as a redirection would, never replaced.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/runtime_failure.h"
#include "runtime/safe_output_file.h"
#include "runtime/wide_path_win32.h"

namespace {

// The longest path the wide calls take with the \\?\ prefix.
constexpr std::size_t kMaxPathChars = 32768;
constexpr std::size_t kMaxNameChars = 255;
constexpr int kRandomLetters = 6;
constexpr int kMaxAttempts = 100;
constexpr wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

enum SlotState : int { kFree, kReserved, kOpening, kPending };

struct PendingSlot {
  std::atomic<int> state{kFree};
  wchar_t path[kMaxPathChars]{};
};

constinit PendingSlot pendingSlots[kMaxPendingOutputs];
std::atomic<bool> outputsEnding{false};

int ReserveSlot() {
  for (int i = 0; i < kMaxPendingOutputs; ++i) {
    int expected = kFree;
    if (pendingSlots[i].state.compare_exchange_strong(expected, kReserved)) return i;
  }
  return -1;
}

// The errno values the runtime error lines give for the system's errors, the
// numbers a POSIX build reports for the same failures.
int ErrnoFromWindows(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

[[noreturn]] void FailWith(DWORD error, const std::string& what) {
  RuntimeErrorFromErrno(ErrnoFromWindows(error), what);
}

// Six letters and digits: the clock, the process and thread and the attempt
// mixed by steps of a 64-bit linear congruential generator.
void FillRandomLetters(wchar_t* out, int attempt) {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  using Bits = unsigned long long;
  Bits mix = static_cast<Bits>(counter.QuadPart) ^
             (static_cast<Bits>(GetCurrentProcessId()) << 32) ^
             (static_cast<Bits>(GetCurrentThreadId()) << 16) ^
             (static_cast<Bits>(attempt) * 0x9E3779B97F4A7C15ull);
  for (int i = 0; i < kRandomLetters; ++i) {
    mix = mix * 6364136223846793005ull + 1442695040888963407ull;
    out[i] = kAlphabet[(mix >> 33) % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)];
  }
}

HANDLE FileHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\' || c == L':'; }

// "DIR\.NAME." for "DIR\NAME" into out, with room for the letters and the
// terminating zero; false if too long. A long NAME is cut, as on POSIX.
bool TemporaryPrefix(const std::wstring& finalPath, wchar_t* out, std::size_t& length) {
  std::size_t nameStart = finalPath.size();
  while (nameStart > 0 && !IsSeparator(finalPath[nameStart - 1])) --nameStart;
  constexpr std::size_t kMaxNameKept = kMaxNameChars - 2 - kRandomLetters;
  const std::size_t nameKept = std::min(finalPath.size() - nameStart, kMaxNameKept);
  length = nameStart + nameKept + 2;
  if (length + kRandomLetters + 1 > kMaxPathChars) return false;
  std::wmemcpy(out, finalPath.data(), nameStart);
  out[nameStart] = L'.';
  std::wmemcpy(out + nameStart + 1, finalPath.data() + nameStart, nameKept);
  out[length - 1] = L'.';
  out[length + kRandomLetters] = L'\0';
  return true;
}

// Writes all of [data, data + size) to the handle; a failure ends the run
// with the runtime error "writing <name>: <cause>".
void WriteAllOrFail(HANDLE handle, const char* data, std::size_t size, const std::string& name) {
  constexpr std::size_t kMaxChunk = 1u << 30;
  while (size > 0) {
    DWORD done = 0;
    if (!WriteFile(handle, data, DWORD(std::min(size, kMaxChunk)), &done, nullptr)) {
      FailWith(GetLastError(), "writing " + name);
    }
    data += done;
    size -= done;
  }
}

// What "> name" does for a device: open it for writing, write, close.
void WriteInto(const std::string& finalPath, int targetFd, const std::string& data) {
  if (targetFd >= 0) {
    WriteAllOrFail(FileHandle(targetFd), data.data(), data.size(), finalPath);
    return;
  }
  const HANDLE device =
      CreateFileW(WidePath(finalPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) FailWith(GetLastError(), "opening " + finalPath);
  WriteAllOrFail(device, data.data(), data.size(), finalPath);
  if (!CloseHandle(device)) FailWith(GetLastError(), "closing " + finalPath);
}

void RenameOver(int slotIndex, const std::string& finalPath) {
  PendingSlot& slot = pendingSlots[slotIndex];
  if (!MoveFileExW(slot.path, WidePath(finalPath).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    FailWith(GetLastError(), "replacing " + finalPath);
  }
  slot.state.store(kFree, std::memory_order_release);
}

// An output that is complete and waits for the rest of its set.
struct HeldOutput {
  std::string finalPath;
  int slot = -1;
  bool writtenInto = false;
  int targetFd = -1;
  std::string kept;
};

int outputsAwaited = 0;
std::vector<HeldOutput> heldOutputs;

// The names Windows keeps for its devices in every folder, with any
// extension: "nul", "C:\work\NUL.txt", "COM1:".
bool IsDeviceName(std::wstring name) {
  while (!name.empty() && (name.back() == L':' || name.back() == L' ' || name.back() == L'.')) {
    name.pop_back();
  }
  std::size_t start = name.size();
  while (start > 0 && !IsSeparator(name[start - 1])) --start;
  name = name.substr(start, name.find(L'.', start) - start);
  while (!name.empty() && name.back() == L' ') name.pop_back();
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
  for (std::wstring_view device : {L"NUL", L"CON", L"PRN", L"AUX", L"CONIN$", L"CONOUT$"}) {
    if (name == device) return true;
  }
  return name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) &&
         name[3] >= L'1' && name[3] <= L'9';
}

// Ctrl-C, Ctrl-Break and the closing of the console come on a thread of their
// own; the files are removed and the process ends as Windows ends it for them.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      EndPendingOutputs();
      ExitProcess(STATUS_CONTROL_C_EXIT);
    default:
      return FALSE;
  }
}

}  // namespace

bool IsWrittenInto(const std::string& path) {
  // The device namespace: \\.\NUL, \\.\pipe\NAME, \\.\COM10.
  if (path.size() > 4 && IsSeparator(static_cast<wchar_t>(path[0])) &&
      IsSeparator(static_cast<wchar_t>(path[1])) && path[2] == '.' &&
      IsSeparator(static_cast<wchar_t>(path[3]))) {
    return true;
  }
  return IsDeviceName(WidePath(path));
}

SafeOutputFile::SafeOutputFile(std::string name, int targetFd)
    : finalPath_(std::move(name)), writtenInto_(true), targetFd_(targetFd) {}

SafeOutputFile SafeOutputFile::IntoDescriptor(int fd, std::string name) {
  return SafeOutputFile(std::move(name), fd);
}

SafeOutputFile::SafeOutputFile(std::string finalPath) : finalPath_(std::move(finalPath)) {
  if (IsWrittenInto(finalPath_)) {
    writtenInto_ = true;
    return;
  }
  const std::wstring wide = WidePath(finalPath_);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    RuntimeErrorFromErrno(EISDIR, "creating " + finalPath_);
  }
  slot_ = ReserveSlot();
  if (slot_ < 0) RuntimeErrorFromErrno(EMFILE, "creating " + finalPath_);
  PendingSlot& slot = pendingSlots[slot_];
  std::size_t prefix = 0;
  if (!TemporaryPrefix(wide, slot.path, prefix)) {
    slot.state.store(kFree);
    slot_ = -1;
    RuntimeErrorFromErrno(ENAMETOOLONG, "creating " + finalPath_);
  }
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < kMaxAttempts && error == ERROR_FILE_EXISTS; ++attempt) {
    FillRandomLetters(slot.path + prefix, attempt);
    slot.state.store(kOpening);
    if (outputsEnding.load()) {
      slot.state.store(kReserved);
      for (;;) Sleep(INFINITE);
    }
    // Shared for deletion only: the cleanup may remove the file while it is
    // still open (it goes when the handle does).
    file = CreateFileW(slot.path, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    slot.state.store(file != INVALID_HANDLE_VALUE ? kPending : kReserved);
  }
  if (file == INVALID_HANDLE_VALUE) {
    slot.state.store(kFree);
    slot_ = -1;
    FailWith(error, "creating " + finalPath_);
  }
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
  if (fd_ < 0) {
    CloseHandle(file);
    Discard();
    RuntimeErrorFromErrno(EMFILE, "creating " + finalPath_);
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
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  if (slot_ < 0) return;
  PendingSlot& slot = pendingSlots[slot_];
  DeleteFileW(slot.path);
  slot.state.store(kFree, std::memory_order_release);
  slot_ = -1;
}

void SafeOutputFile::Write(const char* data, std::size_t size) {
  if (writtenInto_) {
    kept_.append(data, size);
    return;
  }
  synced_ = false;
  WriteAllOrFail(FileHandle(fd_), data, size, finalPath_);
}

void SafeOutputFile::Sync() {
  if (slot_ < 0) return;
  if (!FlushFileBuffers(FileHandle(fd_))) FailWith(GetLastError(), "writing " + finalPath_);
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
  if (!synced_) Sync();
  const int fd = std::exchange(fd_, -1);
  if (_close(fd) != 0) RuntimeErrorFromErrno(errno, "closing " + finalPath_);
  if (outputsAwaited > 0) {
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
  // The devices first, as on POSIX: a failure there replaces no file.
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
    DeleteFileW(slot.path);
    slot.state.store(kFree, std::memory_order_release);
  }
  heldOutputs.clear();
  outputsAwaited = 0;
}

void RemovePendingOutputs() noexcept {
  for (PendingSlot& slot : pendingSlots) {
    int state = slot.state.load();
    while (state == kOpening) state = slot.state.load();
    if (state == kPending) DeleteFileW(slot.path);
  }
}

void EndPendingOutputs() noexcept {
  outputsEnding.store(true);
  RemovePendingOutputs();
}

void InstallPendingOutputCleanup() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

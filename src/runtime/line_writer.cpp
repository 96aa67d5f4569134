// Buffered CR LF line output over a file descriptor.
#include "runtime/line_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "runtime/runtime_failure.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr std::string_view kLineEnd = "\r\n";

// Writers that are open; a fixed table, so that the trap handler can walk it
// without allocating.
constexpr int kMaxOpenWriters = 8;
LineWriter* openWriters[kMaxOpenWriters] = {};

// Writes all of [data, data + size); returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += done;
    size -= std::size_t(done);
  }
  return 0;
}

void RegisterOpenWriter(LineWriter* writer) {
  for (LineWriter*& slot : openWriters) {
    if (slot == nullptr) {
      slot = writer;
      return;
    }
  }
}

void UnregisterOpenWriter(LineWriter* writer) {
  for (LineWriter*& slot : openWriters) {
    if (slot == writer) slot = nullptr;
  }
}

}  // namespace

void FlushOpenWritersQuietly() noexcept {
  for (LineWriter* writer : openWriters) {
    if (writer != nullptr) writer->FlushQuietly();
  }
}

LineWriter::LineWriter(int fd, Flush flush, std::string name)
    : fd_(fd), flush_(flush), name_(std::move(name)), buffer_(new char[kBufferSize]) {
  RegisterOpenWriter(this);
}

LineWriter::LineWriter(SafeOutputFile file)
    : fd_(-1),
      file_(std::move(file)),
      flush_(Flush::whenFull),
      name_(file_->finalPath()),
      buffer_(new char[kBufferSize]) {}

LineWriter::~LineWriter() {
  // A writer left open goes as a runtime error unwinds past it: the lines
  // written before the error stay on the console. (An output file's writer
  // has no descriptor here: its file goes with file_.)
  FlushQuietly();
  if (!file_) UnregisterOpenWriter(this);
  delete[] buffer_;
}

void LineWriter::Append(std::string_view text) {
  while (!text.empty()) {
    if (used_ == kBufferSize) FlushBuffer();
    std::size_t n = std::min(text.size(), kBufferSize - used_);
    std::memcpy(buffer_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void LineWriter::WriteLine(std::string_view text) {
  Append(text);
  Append(kLineEnd);
  if (flush_ != Flush::whenFull) FlushBuffer();
}

void LineWriter::Write(std::string_view text) {
  Append(text);
  if (flush_ != Flush::whenFull) FlushBuffer();
}

void LineWriter::FlushBuffer() {
  if (used_ == 0) return;
  const std::size_t size = std::exchange(used_, 0);
  if (file_) {
    file_->Write(buffer_, size);
    return;
  }
  if (fd_ < 0) return;
  int error = WriteAll(fd_, buffer_, size);
  if (error != 0 && flush_ != Flush::bestEffort) RuntimeErrorFromErrno(error, "writing " + name_);
}

void LineWriter::Close() {
  if (file_) {
    FlushBuffer();
    file_->Commit();
    return;
  }
  if (fd_ < 0) return;
  FlushBuffer();
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) RuntimeErrorFromErrno(errno, "closing " + name_);
}

void LineWriter::FlushQuietly() noexcept {
  if (fd_ < 0 || used_ == 0) return;
  WriteAll(fd_, buffer_, used_);
  used_ = 0;
}

LineWriter CreateTextFile(const std::string& path) { return LineWriter(SafeOutputFile(path)); }

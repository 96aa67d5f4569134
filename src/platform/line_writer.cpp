// Buffered CR LF line output over a file descriptor.
#include "platform/line_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/runtime_error.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr std::string_view kLineEnd = "\r\n";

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

}  // namespace

LineWriter::LineWriter(int fd, Flush flush, std::string name)
    : fd_(fd), flush_(flush), name_(std::move(name)), buffer_(new char[kBufferSize]) {
  RegisterOpenWriter(this);
}

LineWriter::~LineWriter() {
  // A writer left open goes as a runtime error unwinds past it: the lines
  // written before the error stay in the file, as they would after a trap.
  FlushQuietly();
  UnregisterOpenWriter(this);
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
  if (fd_ < 0 || used_ == 0) return;
  int error = WriteAll(fd_, buffer_, used_);
  used_ = 0;
  if (error != 0 && flush_ != Flush::bestEffort) RuntimeErrorFromErrno(error, "writing " + name_);
}

void LineWriter::Close() {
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

LineWriter CreateTextFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) RuntimeErrorFromErrno(errno, "creating " + path);
  return LineWriter(fd, LineWriter::Flush::whenFull, path);
}

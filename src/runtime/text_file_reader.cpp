// Buffered byte input from a file descriptor.
#include "runtime/text_file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/open_for_reading.h"
#include "runtime/runtime_error.h"

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kCtrlZ = 26;
}  // namespace

std::unique_ptr<TextFileReader> TextFileReader::Open(const std::string& path,
                                                     std::size_t byteLimit) {
  int fd = OpenForReading(path);
  if (fd < 0) return nullptr;
  struct stat info;
  int why = 0;
  if (::fstat(fd, &info) != 0) {
    why = errno;
  } else if (S_ISDIR(info.st_mode)) {
    why = EISDIR;
  }
  if (why != 0) {
    ::close(fd);
    errno = why;
    return nullptr;
  }
  return std::unique_ptr<TextFileReader>(new TextFileReader(fd, path, byteLimit));
}

TextFileReader::TextFileReader(int fd, std::string path, std::size_t byteLimit)
    : fd_(fd),
      path_(std::move(path)),
      byteLimit_(byteLimit),
      buffer_(new unsigned char[kBufferSize]) {}

TextFileReader::~TextFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

void TextFileReader::Refill() {
  pos_ = 0;
  size_ = 0;
  if (pastLimit_) throw TextFileTooLong();
  // One byte past the limit is asked for, to tell a file of exactly the limit
  // from a longer one; that byte is not handed out, so a Ctrl-Z before it
  // still ends the file first.
  const std::size_t wanted =
      byteLimit_ - bytesRead_ >= kBufferSize ? kBufferSize : byteLimit_ - bytesRead_ + 1;
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.get(), wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RuntimeErrorFromErrno(errno, "reading " + path_);
    if (got == 0) ended_ = true;
    size_ = std::size_t(got);
    bytesRead_ += size_;
    if (bytesRead_ > byteLimit_) {
      size_ -= bytesRead_ - byteLimit_;
      bytesRead_ = byteLimit_;
      pastLimit_ = true;
      if (size_ == 0) throw TextFileTooLong();
    }
    return;
  }
}

int TextFileReader::Peek() {
  if (ended_) return kEnd;
  if (pos_ == size_) {
    Refill();
    if (ended_) return kEnd;
  }
  int c = buffer_[pos_];
  if (c == kCtrlZ) {
    ended_ = true;
    return kEnd;
  }
  return c;
}

int TextFileReader::Take() {
  int c = Peek();
  if (c != kEnd) ++pos_;
  return c;
}

void TextFileReader::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  ended_ = true;
  if (::close(fd) != 0) RuntimeErrorFromErrno(errno, "closing " + path_);
}

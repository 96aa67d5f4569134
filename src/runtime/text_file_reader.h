// Reading a text file byte by byte, with the end of the file at its physical
// end or at the first Ctrl-Z (code 26), whichever comes first.
#pragma once

#include <cstddef>
#include <exception>
#include <limits>
#include <memory>
#include <string>

// Thrown by TextFileReader::Peek and Take when the file goes on past the byte
// limit it was opened with.
class TextFileTooLong : public std::exception {
 public:
  const char* what() const noexcept override { return "zonal: text file past its limit"; }
};

class TextFileReader {
 public:
  static constexpr int kEnd = -1;
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

  // Opens `path` for reading. Returns null when it cannot be opened or is a
  // directory, with errno saying why (EISDIR for a directory). At most
  // byteLimit bytes are handed out: asking for a byte past them throws
  // TextFileTooLong, so a device or FIFO that never ends (/dev/zero) costs a
  // bounded time. A Ctrl-Z within the limit ends the file there, whatever
  // follows it.
  static std::unique_ptr<TextFileReader> Open(const std::string& path,
                                              std::size_t byteLimit = kNoLimit);
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // The next byte (0..255) without taking it, or kEnd at the end of the file.
  // A failing read ends the run with a runtime error.
  int Peek();
  // Takes and returns the next byte, or returns kEnd at the end of the file.
  int Take();
  bool AtEnd() { return Peek() == kEnd; }
  void Close();

 private:
  TextFileReader(int fd, std::string path, std::size_t byteLimit);
  void Refill();

  int fd_;
  std::string path_;
  std::size_t byteLimit_;
  std::size_t bytesRead_ = 0;  // handed to the buffer so far, at most byteLimit_
  bool pastLimit_ = false;     // the file goes on after byteLimit_ bytes
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
};

// Reading a text file byte by byte, with the end of the file at its physical
// end or at the first Ctrl-Z (code 26), whichever comes first.
#pragma once

#include <memory>
#include <string>

class TextFileReader {
 public:
  static constexpr int kEnd = -1;

  // Opens `path` for reading. Returns null when it cannot be opened or is a
  // directory, with errno saying why (EISDIR for a directory).
  static std::unique_ptr<TextFileReader> Open(const std::string& path);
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
  TextFileReader(int fd, std::string path);
  void Refill();

  int fd_;
  std::string path_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
};

// A small file system that a test can fill: a tmpfs mounted over a directory
// in a mount namespace of the test process's own, so that no one else sees it
// and nothing needs privileges the test does not have.
#pragma once

#include <filesystem>
#include <string>

class PrivateTmpfs {
 public:
  // Mounts a tmpfs of `bytes` over `dir` (which stays as it was beneath it).
  // As root the process only enters a mount namespace of its own; otherwise
  // also a user namespace, where it is root. The process must have a single
  // thread. mounted() is false, and why() says what failed, where the system
  // does not allow it.
  PrivateTmpfs(const std::filesystem::path& dir, std::size_t bytes);
  // Unmounts it, with everything on it.
  ~PrivateTmpfs();
  PrivateTmpfs(const PrivateTmpfs&) = delete;
  PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

  // Writes zeros to the file `filler` until the file system is full; true if
  // it then is.
  bool Fill(const std::filesystem::path& filler) const;

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
  std::string why_;
};

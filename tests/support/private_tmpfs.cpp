// Mount and user namespaces for a file system of a test's own.
#include "support/private_tmpfs.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

bool WriteProcFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return bool(out);
}

// Enters a mount namespace of this process's own (and a user namespace where
// it is root, when it is not root already); "" or what failed.
std::string EnterOwnMountNamespace() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid == 0) {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
  } else {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      return std::string("unshare of a user namespace: ") + std::strerror(errno);
    }
    if (!WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return "the user namespace's id maps could not be written";
    }
  }
  // Mounts made here must not reach the namespace the process came from.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("making mounts private: ") + std::strerror(errno);
  }
  return "";
}

}  // namespace

PrivateTmpfs::PrivateTmpfs(const std::filesystem::path& dir, std::size_t bytes) : dir_(dir) {
  why_ = EnterOwnMountNamespace();
  if (!why_.empty()) return;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_ = std::string("mounting a tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

PrivateTmpfs::~PrivateTmpfs() {
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}

bool PrivateTmpfs::Fill(const std::filesystem::path& filler) const {
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  static const char zeros[4096] = {};
  for (;;) {
    const ssize_t done = ::write(fd, zeros, sizeof zeros);
    if (done > 0) continue;
    const int error = done < 0 ? errno : 0;
    if (error == EINTR) continue;
    // A last partial block: one byte at a time until even that fails.
    if (error == ENOSPC && ::write(fd, zeros, 1) == 1) continue;
    ::close(fd);
    return error == ENOSPC;
  }
}

// The first message of the X and Wayland protocols sent over a plain socket,
// and the wait for the first sign of an answer, all under one deadline.
#include "display/display_probe.h"

#include <X11/Xauth.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kXTcpPortBase = 6000;
constexpr int kPortMax = 65535;
constexpr const char* kXSocketDirectory = "/tmp/.X11-unix/X";

constexpr std::string_view kCookieName = "MIT-MAGIC-COOKIE-1";

class Deadline {
 public:
  explicit Deadline(int timeoutMs) : end_(NowMs() + timeoutMs) {}
  int RemainingMs() const {
    const long long left = end_ - NowMs();
    return left > 0 ? int(left) : 0;
  }

 private:
  static long long NowMs() {
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }
  long long end_;
};

// A socket descriptor that closes itself.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// NUMBER or NUMBER.SCREEN.
bool IsDisplayNumber(std::string_view text) {
  const std::size_t dot = text.find('.');
  return AllDigits(text.substr(0, dot)) &&
         (dot == std::string_view::npos || AllDigits(text.substr(dot + 1)));
}

// Waits until fd is ready for `events` (or has failed) before the deadline.
bool WaitFor(int fd, short events, const Deadline& deadline) {
  for (;;) {
    pollfd p = {fd, events, 0};
    const int ready = ::poll(&p, 1, deadline.RemainingMs());
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

// A connected non-blocking socket to the Unix socket `name` ('@' first: the
// abstract namespace), or -1.
int ConnectUnix(const std::string& name) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (name.empty() || name.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, name.data(), name.size());
  socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size());
  if (name[0] == '@') {
    address.sun_path[0] = '\0';
  } else {
    ++length;  // the terminating zero of a path
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A connected non-blocking socket to one of the addresses of host:port, or -1.
int ConnectTcp(const std::string& host, int port, const Deadline& deadline) {
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int connected = -1;
  for (addrinfo* a = found; a != nullptr && connected < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    int error = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
      socklen_t size = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    }
    if (error == 0) {
      connected = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  return connected;
}

// The X connection setup as a client sends it first: byte order 'l' (least
// significant byte first), protocol version 0.0 where servers speak 11 only,
// and the cookie, if any.
std::vector<unsigned char> XSetupRequest(const std::string& cookie) {
  const auto padded = [](std::size_t n) { return (n + 3) / 4 * 4; };
  const std::string_view name = cookie.empty() ? std::string_view() : kCookieName;
  std::vector<unsigned char> message(12 + padded(name.size()) + padded(cookie.size()), 0);
  message[0] = 'l';
  message[6] = static_cast<unsigned char>(name.size() & 0xFF);
  message[7] = static_cast<unsigned char>(name.size() >> 8);
  message[8] = static_cast<unsigned char>(cookie.size() & 0xFF);
  message[9] = static_cast<unsigned char>(cookie.size() >> 8);
  std::copy(name.begin(), name.end(), message.begin() + 12);
  std::copy(cookie.begin(), cookie.end(),
            message.begin() + 12 + std::ptrdiff_t(padded(name.size())));
  return message;
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

// Sends the message and waits for the first sign of an answer: a byte, or
// the end of the connection.
bool Answers(int fd, const unsigned char* message, std::size_t size, const Deadline& deadline) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, message, size, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && WaitFor(fd, POLLOUT, deadline)) continue;
      // The server has hung up already.
      return errno == EPIPE || errno == ECONNRESET;
    }
    message += sent;
    size -= std::size_t(sent);
  }
  // A server that hangs up at once (ssh refusing a forwarded connection)
  // does not hold the window library either.
  return WaitFor(fd, POLLIN, deadline);
}

}  // namespace

XDisplayAddress ParseXDisplayName(std::string_view name) {
  XDisplayAddress address;
  if (name.empty()) return address;
  if (name[0] == '/') {
    address.unixSockets.emplace_back(name);
    const std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos && IsDisplayNumber(name.substr(colon + 1))) {
      address.unixSockets.emplace_back(name.substr(0, colon));
      const std::string_view digits = name.substr(colon + 1, name.find('.', colon) - colon - 1);
      if (digits.size() <= 5) address.number = std::stoi(std::string(digits));
    }
    return address;
  }
  std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return address;
  std::string_view protocol;
  const std::size_t slash = name.substr(0, colon).find('/');
  if (slash != std::string_view::npos) {
    protocol = name.substr(0, slash);
    name.remove_prefix(slash + 1);
    colon -= slash + 1;
  }
  std::string_view host = name.substr(0, colon);
  const std::string_view display = name.substr(colon + 1);
  if (!host.empty() && host.back() == ':') return address;  // DECnet
  if (!IsDisplayNumber(display)) return address;
  const std::string_view digits = display.substr(0, display.find('.'));
  if (digits.size() > 5) return address;
  const int number = std::stoi(std::string(digits));
  address.number = number;
  const bool tcpPossible = number <= kPortMax - kXTcpPortBase;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const bool local = protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"));
  if (local) {
    const std::string path = kXSocketDirectory + std::to_string(number);
    address.unixSockets = {"@" + path, path};
    // The X library tries TCP on this machine after the sockets.
    if (protocol.empty() && tcpPossible) {
      address.tcpHost = "localhost";
      address.tcpPort = kXTcpPortBase + number;
    }
    return address;
  }
  if (!protocol.empty() && protocol != "tcp" && protocol != "inet" && protocol != "inet6") {
    return address;
  }
  if (tcpPossible) {
    address.tcpHost = host.empty() ? std::string("localhost") : std::string(host);
    address.tcpPort = kXTcpPortBase + number;
  }
  return address;
}

std::string XAuthorityCookie(int number, std::string_view hostname) {
  const std::string wanted = std::to_string(number);
  char* type = const_cast<char*>(kCookieName.data());
  int typeLength = int(kCookieName.size());
  // This machine's entry (or a wildcard), as the X library asks for a local
  // display; else any entry of the display, whatever its address.
  const auto best = [&](unsigned short family, std::string_view address) {
    Xauth* entry = ::XauGetBestAuthByAddr(family, (unsigned short)(address.size()), address.data(),
                                          (unsigned short)(wanted.size()), wanted.data(), 1, &type,
                                          &typeLength);
    if (entry == nullptr) return std::string();
    std::string data(entry->data, entry->data_length);
    ::XauDisposeAuth(entry);
    return data;
  };
  const std::string local = best(FamilyLocal, hostname);
  return !local.empty() ? local : best(FamilyWild, "");
}

bool XDisplayAnswers(std::string_view name, int timeoutMs) {
  const Deadline deadline(timeoutMs);
  const XDisplayAddress address = ParseXDisplayName(name);
  const std::string cookie =
      address.number >= 0 ? XAuthorityCookie(address.number, HostName()) : "";
  const std::vector<unsigned char> request = XSetupRequest(cookie);
  for (const std::string& socketName : address.unixSockets) {
    Socket s(ConnectUnix(socketName));
    // The server that listens decides: the library would not try further.
    if (s.fd() >= 0) return Answers(s.fd(), request.data(), request.size(), deadline);
  }
  if (address.tcpHost.empty()) return false;
  Socket s(ConnectTcp(address.tcpHost, address.tcpPort, deadline));
  return s.fd() >= 0 && Answers(s.fd(), request.data(), request.size(), deadline);
}

bool WaylandDisplayAnswers(std::string_view name, std::string_view runtimeDir, int timeoutMs) {
  const Deadline deadline(timeoutMs);
  std::string path;
  if (!name.empty() && name[0] == '/') {
    path = name;
  } else if (!name.empty() && !runtimeDir.empty()) {
    path = std::string(runtimeDir) + "/" + std::string(name);
  } else {
    return false;
  }
  // wl_display.sync (object 1, request 0, 12 bytes) for a new callback object
  // 2, in the machine's byte order: the compositor answers with its "done".
  const std::uint32_t words[3] = {1, (12u << 16) | 0u, 2};
  unsigned char sync[sizeof words];
  std::memcpy(sync, words, sizeof words);
  Socket s(ConnectUnix(path));
  return s.fd() >= 0 && Answers(s.fd(), sync, sizeof sync, deadline);
}

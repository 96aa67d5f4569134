// The virtual X server and the X client tools run against it.
#include "support/x_display.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Gives window tests a display of their own and means to see and type into what a program shows
// there. VirtualDisplay starts Xvfb, learns its display number over a pipe and sets name_ only if
// the server came up; its other methods run xdotool and xwd against that name. Searches and
// picture comparisons are repeated up to a limit, since a window appears and is painted some time
// after its program starts. StubDisplay only listens on a socket, and unless it is silent a thread
// closes each connection it accepts, when refusing after sending one byte.
constexpr auto kSearchInterval = 50ms;
constexpr auto kCaptureInterval = 100ms;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // Empty PATH elements, which a shell takes as the current directory, are passed over.
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

std::string MissingWindowTool() {
  for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
    if (!OnPath(tool)) return tool;
  }
  return "";
}

std::string WindowLibraryLeaksSetting() {
  // WINDOW_LIBRARY_LEAKS is a string literal joined in at compile time. With print_suppressions=0
  // the leak checker does not list matched suppressions on the program's standard error.
  return "LSAN_OPTIONS=suppressions=" WINDOW_LIBRARY_LEAKS ":print_suppressions=0";
}

VirtualDisplay::VirtualDisplay(Duration startLimit) {
  int ready[2];
  // A plain pipe, because the write end must survive the exec for Xvfb to use; only the read end
  // is made close-on-exec.
  if (::pipe(ready) != 0) return;
  ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  if (pid_ == 0) {
    // A test that dies (a failed assertion in a sanitizer build aborts)
    // must not leave its server running.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal will come, but the parent pid has
    // changed by then.
    if (::getppid() != parent) ::_exit(1);
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    // With -displayfd, Xvfb chooses a free display number itself and writes it here, so servers
    // started side by side do not collide.
    const std::string fd = std::to_string(ready[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  // Xvfb writes the display number and a line end once it accepts
  // connections, and the pipe ends without them if it fails to start.
  std::string number;
  pollfd fd = {ready[0], POLLIN, 0};
  const Clock::time_point end = Clock::now() + startLimit;
  bool complete = false;
  while (Clock::now() < end) {
    // Waiting in slices of 100 ms lets the loop notice startLimit even if nothing arrives.
    const int got = ::poll(&fd, 1, 100);
    if (got < 0 && errno != EINTR) break;
    if (got <= 0) continue;
    char c;
    // A server that exits early makes this read return 0 and ends the wait. That works only
    // because the parent has closed its own write end.
    if (::read(ready[0], &c, 1) != 1) break;
    if (c == '\n') {
      complete = true;
      break;
    }
    number += c;
  }
  ::close(ready[0]);
  // "99" and a line end give ":99"; a number cut off before its line end is not used.
  if (complete && !number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

std::vector<std::string> VirtualDisplay::ProgramEnvironment() const {
  return {"DISPLAY=" + name_, WindowLibraryLeaksSetting()};
}

ProgramRun VirtualDisplay::RunClient(const std::vector<std::string>& arguments) const {
  // RunProgram does not search PATH, so env is run to find the tool named by the first argument.
  return RunProgram("/usr/bin/env", arguments, std::filesystem::temp_directory_path(), "",
                    {"DISPLAY=" + name_});
}

std::string VirtualDisplay::FindWindow(const std::string& titlePattern, RunningProgram& owner,
                                       Duration limit) const {
  const Clock::time_point end = Clock::now() + limit;
  // Asking Running also drains the owner's output, so the owner does not block on a full pipe
  // during the search, and the search stops early when it ends.
  while (Clock::now() < end && owner.Running()) {
    const ProgramRun search =
        RunClient({"xdotool", "search", "--onlyvisible", "--name", titlePattern});
    if (search.exitStatus == 0 && !search.out.empty()) {
      // xdotool prints one window id per line; the first is taken.
      return search.out.substr(0, search.out.find('\n'));
    }
    std::this_thread::sleep_for(kSearchInterval);
  }
  return "";
}

std::string VirtualDisplay::WindowTitle(const std::string& window) const {
  const ProgramRun run = RunClient({"xdotool", "getwindowname", window});
  if (run.exitStatus != 0 || run.out.empty() || run.out.back() != '\n') return "";
  return run.out.substr(0, run.out.size() - 1);
}

RgbPicture VirtualDisplay::Capture(const std::string& window) const {
  const ProgramRun run = RunClient({"xwd", "-silent", "-id", window});
  // An empty picture has width 0, which DifferenceFromScaled reports as a difference in size, so
  // AwaitPicture tries again after a failed capture.
  if (run.exitStatus != 0) return {};
  return ParseXwdPicture(run.out);
}

std::string VirtualDisplay::AwaitPicture(const std::string& window, const RgbPicture& expected,
                                         Duration limit) const {
  const Clock::time_point end = Clock::now() + limit;
  // Compared once before the clock is looked at, so even a limit of zero gets one capture.
  std::string difference = DifferenceFromScaled(Capture(window), expected);
  while (!difference.empty() && Clock::now() < end) {
    std::this_thread::sleep_for(kCaptureInterval);
    difference = DifferenceFromScaled(Capture(window), expected);
  }
  return difference;
}

// Sends the press alone, without the release that the key command in TypeKeys adds.
bool VirtualDisplay::PressKey(const std::string& window, const std::string& key) const {
  return RunClient({"xdotool", "keydown", "--window", window, key}).exitStatus == 0;
}

bool VirtualDisplay::TypeKeys(const std::string& window,
                              const std::vector<std::string>& keys) const {
  std::vector<std::string> arguments = {"xdotool", "key", "--window", window};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  return RunClient(arguments).exitStatus == 0;
}

StubDisplay::StubDisplay(Behaviour behaviour, Protocol protocol) {
  if (protocol == Protocol::x11) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    // Display numbers from a start that differs between test processes, so
    // that tests side by side rarely try the same port first.
    const int first = 100 + int(::getpid() % 800);
    // Display n of an X server is TCP port 6000 + n. Process 1234 starts at 100 + 1234 % 800 =
    // 534, port 6534, and moves on while a port is taken.
    for (int n = first; n < first + 200 && name_.empty(); ++n) {
      sockaddr_in address = {};
      address.sin_family = AF_INET;
      address.sin_port = htons(std::uint16_t(6000 + n));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
          ::listen(listener_, 16) == 0) {
        name_ = "127.0.0.1:" + std::to_string(n);
      }
    }
  } else {
    socketDir_ = std::make_unique<ScratchDirectory>();
    const std::string path = (socketDir_->path() / "wayland-stub").string();
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path has a fixed size that must also hold the terminating zero; with a longer path name_
    // stays empty.
    if (path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ >= 0 &&
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener_, 16) == 0) {
      name_ = path;
    }
  }
  // A silent stub needs no thread: the kernel completes connections into the listen queue, and the
  // client then waits for an answer that does not come.
  if (name_.empty() || behaviour == Behaviour::silent) return;
  if (::pipe2(stop_, O_CLOEXEC) != 0) {
    name_.clear();
    return;
  }
  // Started last, since the thread reads listener_ and stop_ without a lock and they must be set
  // by then.
  server_ = std::thread([this, behaviour] { Serve(behaviour); });
}

void StubDisplay::Serve(Behaviour behaviour) {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before accepting, so that waiting clients cannot delay the end of the thread.
    if (fds[1].revents != 0) return;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    if (behaviour == Behaviour::refusing) {
      // The first message, or as much of it as arrives within a second.
      char request[256];
      pollfd p = {client, POLLIN, 0};
      if (::poll(&p, 1, 1000) > 0) (void)!::recv(client, request, sizeof request, 0);
      // In the X11 connection setup, a reply whose first byte is 0 means that the connection
      // failed.
      const char refusal = 0;
      (void)!::send(client, &refusal, 1, MSG_NOSIGNAL);
    }
    ::close(client);
  }
}

StubDisplay::~StubDisplay() {
  // A silent stub or one that failed to start has no thread. Otherwise the byte on the pipe wakes
  // the poll in Serve, and the join must come before the descriptors it polls are closed.
  if (server_.joinable()) {
    (void)!::write(stop_[1], "x", 1);
    server_.join();
  }
  for (int fd : {stop_[0], stop_[1], listener_}) {
    if (fd >= 0) ::close(fd);
  }
}

// Child-process runs of the program under test.
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

// Starts child programs and gathers what they print, either in one blocking call or through an
// object that is kept while the child runs. Both ways go through StartChild, which sets up
// environment, streams and limits, forks, and hands back the pid with the parent's three
// descriptors. RunProgram feeds input and drains both outputs in one poll loop and then reaps the
// child. RunningProgram drains in small steps through Collect, and Running reaps the child once it
// has ended. Both ignore SIGPIPE for the whole test process, so a write to a child that has gone
// returns an error.
extern char** environ;

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zonal-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable buffer, which afterwards holds the
  // real path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Entries cannot be removed from a directory its owner may not write to, so the owner's rights
  // are restored first. Errors go to `ignored` because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchDirectory::Write(const std::string& name,
                                              const std::string& bytes) const {
  std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return file;
}

std::string ScratchDirectory::Read(const std::string& name) const {
  return ReadFileBytes(path_ / name);
}

bool ScratchDirectory::Exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string ZonalBinary() { return ZONAL_BINARY; }

namespace {

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides) {
  // For an entry without '=', find returns npos and the whole entry counts as the name.
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = nameOf(entry);
    // This skips inherited entries only; a DISPLAY among the overrides is still added by the last
    // loop.
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY") continue;
    bool replaced = false;
    for (const std::string& o : overrides) replaced = replaced || nameOf(o) == name;
    if (!replaced) result.push_back(entry);
  }
  for (const std::string& o : overrides) result.push_back(o);
  return result;
}

// The child's ends of its three standard streams and the parent's ends.
struct ChildProcess {
  pid_t pid = -1;
  int input = -1;   // write end of the child's standard input
  int output = -1;  // read end of its standard output
  int errors = -1;  // read end of its standard error
};

// A pseudo terminal for a child's standard input: [0] the slave, which the
// child reads, [1] the master, on which the test types. Echo is off, so nothing
// typed comes back on the master to fill it.
void OpenTerminal(int ends[2]) {
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo terminal");
  }
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) throw std::runtime_error("pseudo terminal slave did not open");
  termios mode = {};
  if (::tcgetattr(slave, &mode) == 0) {
    // Only the echo flags are cleared. Line mode stays as it was, and the end-of-input character
    // depends on it.
    mode.c_lflag &= tcflag_t(~(ECHO | ECHONL));
    ::tcsetattr(slave, TCSANOW, &mode);
  }
  ends[0] = slave;
  ends[1] = master;
}

// Starts program in dir with the environment of ChildEnvironment, under the
// address-space limit of `limits` if one is given, standard input a pipe or a
// terminal. All pipe ends are close-on-exec, so other children started later
// (an X client while this program waits) do not hold this program's input open.
ChildProcess StartChild(const std::string& program, const std::vector<std::string>& arguments,
                        const std::filesystem::path& dir,
                        const std::vector<std::string>& environment, const RunLimits& limits = {},
                        bool terminalInput = false) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (terminalInput) {
    OpenTerminal(inPipe);
  } else if (::pipe2(inPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // The argument and environment arrays are built before the fork, since the child of a process
  // with several threads may not allocate memory before execve. They hold pointers into `program`,
  // `arguments` and `env`, which must stay unchanged until then.
  std::vector<std::string> env = ChildEnvironment(environment);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The descriptors made by dup2 do not inherit close-on-exec, so the three streams survive execve
  // while the original pipe ends close. Failures leave through _exit, which runs none of the exit
  // handlers and flushes none of the buffers copied from the parent.
  if (pid == 0) {
    ::dup2(inPipe[0], STDIN_FILENO);
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (limits.addressSpaceBytes != 0) {
      // Setting soft and hard limit alike, after the fork, binds the child alone and keeps an
      // unprivileged program from raising its limit again.
      rlimit as = {rlim_t(limits.addressSpaceBytes), rlim_t(limits.addressSpaceBytes)};
      if (::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(126);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(inPipe[0]);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // The parent has closed its copies of the child's ends by now. If it still held a write end,
  // reading the child's output would never reach the end.
  return {pid, inPipe[1], outPipe[0], errPipe[0]};
}

// Exit status 3 stays 3; death by SIGKILL, signal 9, gives 137.
int StatusOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& dir, const std::string& input,
                      const std::vector<std::string>& environment, const RunLimits& limits) {
  const ChildProcess child = StartChild(program, arguments, dir, environment, limits);
  ProgramRun run;
  std::size_t written = 0;
  int inFd = child.input;
  // With nothing to send, closing at once lets the child see the end of its input.
  if (input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  bool outOpen = true, errOpen = true;
  signal(SIGPIPE, SIG_IGN);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits.timeoutMs);
  // Milliseconds left before the deadline, -1 (wait without end) when there is
  // no time limit; kills the child once at the deadline.
  auto remainingMs = [&]() -> int {
    if (limits.timeoutMs == 0) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Less than a millisecond left is cut to 0 and counts as the deadline reached.
    if (left.count() > 0) return int(left.count());
    if (!run.timedOut) {
      run.timedOut = true;
      ::kill(child.pid, SIGKILL);
    }
    return -1;
  };
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    if (outOpen) fds[n++] = {child.output, POLLIN, 0};
    if (errOpen) fds[n++] = {child.errors, POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    int ready = ::poll(fds, nfds_t(n), remainingMs());
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A poll that ran out of time goes round again, and the next call of remainingMs finds the
    // deadline passed and kills the child.
    if (ready == 0) continue;
    for (int i = 0; i < n; ++i) {
      // Any event counts, not just POLLIN: when the writer has gone, poll may report only POLLHUP,
      // and the read that follows returns 0 and marks the stream as ended.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        ssize_t done = ::write(inFd, input.data() + written, input.size() - written);
        if (done > 0) written += std::size_t(done);
        // A failed write, as when the child has closed its input, ends the feeding but not the
        // run; the outputs are still drained.
        if (done < 0 || written == input.size()) {
          ::close(inFd);
          inFd = -1;
        }
        continue;
      }
      char buffer[65536];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      bool isOut = fds[i].fd == child.output;
      if (got <= 0) {
        (isOut ? outOpen : errOpen) = false;
      } else {
        (isOut ? run.out : run.err).append(buffer, std::size_t(got));
      }
    }
  }
  if (inFd >= 0) ::close(inFd);
  ::close(child.output);
  ::close(child.errors);
  int status = 0;
  // The child may close its output and still run; the time limit holds until
  // it has ended.
  for (;;) {
    rusage usage = {};
    // Blocks when there is no limit or the child has been killed, and otherwise looks once per
    // millisecond so that the deadline is noticed. wait4 reports the usage of this one child,
    // where getrusage would give the largest peak among all children reaped so far.
    pid_t done =
        ::wait4(child.pid, &status, limits.timeoutMs == 0 || run.timedOut ? 0 : WNOHANG, &usage);
    if (done == child.pid) {
      run.maxResidentKb = usage.ru_maxrss;
      break;
    }
    if (done < 0 && errno != EINTR) break;
    if (done == 0) {
      // Called for its effect of killing the child at the deadline; the result is not needed.
      remainingMs();
      if (!run.timedOut) ::usleep(1000);
    }
  }
  run.exitStatus = StatusOf(status);
  return run;
}

RunningProgram::RunningProgram(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::filesystem::path& dir,
                               const std::vector<std::string>& environment, bool terminalInput) {
  signal(SIGPIPE, SIG_IGN);
  const ChildProcess child = StartChild(program, arguments, dir, environment, {}, terminalInput);
  pid_ = child.pid;
  input_ = child.input;
  output_ = child.output;
  errors_ = child.errors;
}

RunningProgram::~RunningProgram() {
  CloseInput();
  // Running reaps a child that has ended, so the kill goes only to a pid that is still unreaped
  // and cannot have been given to another process.
  if (Running()) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (output_ >= 0) ::close(output_);
  if (errors_ >= 0) ::close(errors_);
}

bool RunningProgram::WriteInput(const std::string& text) {
  std::size_t written = 0;
  // A partial write continues where it stopped. After CloseInput the loop is not entered, and only
  // an empty text counts as written.
  while (input_ >= 0 && written < text.size()) {
    const ssize_t done = ::write(input_, text.data() + written, text.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    written += std::size_t(done);
  }
  return written == text.size();
}

void RunningProgram::CloseInput() {
  if (input_ >= 0) ::close(input_);
  // The -1 keeps later calls from using a descriptor number that may have been given out again.
  input_ = -1;
}

bool RunningProgram::Running() {
  Collect(0);
  if (exited_) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    // The result is kept because a child can be reaped only once: a second waitpid would fail, and
    // the test above would take that for a program still running.
    exited_ = true;
    status_ = StatusOf(status);
    return false;
  }
  return true;
}

int RunningProgram::WaitForExit(Duration limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (Running()) {
    if (std::chrono::steady_clock::now() > end) return -1;
    Collect(20);
  }
  // The program may leave output in the pipes when it ends. One Collect takes at most 65536 bytes
  // per stream, so it is repeated until both have ended or the limit is reached.
  while (Collect(20) && std::chrono::steady_clock::now() < end) {
  }
  return status_;
}

bool RunningProgram::Collect(int timeoutMs) {
  pollfd fds[2];
  nfds_t n = 0;
  if (output_ >= 0) fds[n++] = {output_, POLLIN, 0};
  if (errors_ >= 0) fds[n++] = {errors_, POLLIN, 0};
  if (n == 0) return false;
  // A timeout or an interrupted poll takes nothing, but the streams are still open, hence true.
  if (::poll(fds, n, timeoutMs) <= 0) return true;
  for (nfds_t i = 0; i < n; ++i) {
    if (fds[i].revents == 0) continue;
    const bool isOut = fds[i].fd == output_;
    char buffer[65536];
    const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ::close(fds[i].fd);
      (isOut ? output_ : errors_) = -1;
    } else {
      (isOut ? out_ : err_).append(buffer, std::size_t(got));
    }
  }
  return output_ >= 0 || errors_ >= 0;
}

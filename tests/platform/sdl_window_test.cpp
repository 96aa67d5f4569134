// The picture window: its title text, the fallback to a console line where no
// window can be shown, and under a virtual X server the window's pixels as the
// X server holds them, compared with MIRROR.PNG, and every way its wait ends.
#include "platform/sdl_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kNoWindowLine = "Deviation plot saved as MIRROR.PNG.\r\n";
constexpr const char* kDemoTitle = "zonal \xE2\x80\x94 demo picture";
// Generous bounds for a loaded machine; a passing run takes a fraction.
constexpr auto kWindowAppears = 20s;
constexpr auto kRunEnds = 20s;

struct CaptionCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

TEST(Utf8CaptionTest, KeepsUtf8AndReadsOtherBytesAsLatin1) {
  const CaptionCase cases[] = {
      {"ascii", "zonal - 8 inch f/6", "zonal - 8 inch f/6"},
      {"utf8 dash and umlaut", "zonal \xE2\x80\x94 Spiegel \xC3\xBC",
       "zonal \xE2\x80\x94 Spiegel \xC3\xBC"},
      {"four-byte sequence", "\xF0\x9F\x94\xAD", "\xF0\x9F\x94\xAD"},
      {"latin1 e acute", "caf\xE9", "caf\xC3\xA9"},
      {"latin1 degree sign", "20\xB0", "20\xC2\xB0"},
      {"truncated sequence", "\xE2\x80", "\xC3\xA2 "},
      {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0 "},
      {"tab and carriage return", "a\tb\r", "a b "},
      {"delete and C1 control", "x\x7F\x85y", "x  y"},
  };
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8Caption(c.bytes), c.expected);
  }
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides) {
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = nameOf(entry);
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY") continue;
    bool replaced = false;
    for (const std::string& o : overrides) replaced = replaced || nameOf(o) == name;
    if (!replaced) result.push_back(entry);
  }
  for (const std::string& o : overrides) result.push_back(o);
  return result;
}

// The demo program as a child whose standard input stays open until closed,
// so that the test decides when and how its wait ends.
class DemoRun {
 public:
  DemoRun(const std::filesystem::path& dir, const std::vector<std::string>& environment) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
    std::vector<std::string> env = ChildEnvironment(environment);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string program = PRESENT_RASTER_DEMO;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execve(program.c_str(), argv, envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~DemoRun() {
    CloseInput();
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(output_);
  }
  DemoRun(const DemoRun&) = delete;
  DemoRun& operator=(const DemoRun&) = delete;

  void WriteInput(const std::string& text) {
    if (::write(input_, text.data(), text.size()) != ssize_t(text.size())) ADD_FAILURE();
  }
  void CloseInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  bool Running() {
    Collect(0);
    if (exited_) return false;
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return false;
    }
    return true;
  }
  // The exit status once the program has ended within `limit`, or -1.
  int WaitForExit(Clock::duration limit) {
    const Clock::time_point end = Clock::now() + limit;
    while (Running()) {
      if (Clock::now() > end) return -1;
      Collect(20);
    }
    while (Collect(20)) {
    }
    return status_;
  }
  const std::string& out() const { return out_; }

 private:
  // Takes what the program has written; false at the end of its output.
  bool Collect(int timeoutMs) {
    pollfd fd = {output_, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) return false;
    out_.append(buffer, std::size_t(got));
    return true;
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::string out_;
};

// The dlopen'ed window library and the X and D-Bus libraries under it are
// not built with the sanitizers, and keep some memory to the end; the runs
// that load them leave those leaks out of the leak check (the file names
// them), so a leak of our own still fails the run.
const std::string kLibraryLeaks = "LSAN_OPTIONS=suppressions=" WINDOW_LIBRARY_LEAKS;

struct FallbackCase {
  const char* name;
  std::vector<std::string> environment;
};

TEST(WindowFallbackTest, WithoutAWindowTheRunSavesThePictureAndSaysSo) {
  const FallbackCase cases[] = {
      {"no display named", {}},
      {"empty display names", {"DISPLAY=", "WAYLAND_DISPLAY="}},
      {"display that does not answer", {"DISPLAY=:59999", kLibraryLeaks}},
      {"dummy video driver", {"DISPLAY=:59999", "SDL_VIDEODRIVER=dummy", kLibraryLeaks}},
      {"offscreen video driver", {"DISPLAY=:59999", "SDL_VIDEODRIVER=offscreen", kLibraryLeaks}},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    const ProgramRun run = RunProgram(PRESENT_RASTER_DEMO, {}, dir.path(), "\n", c.environment);
    EXPECT_EQ(run.out, kNoWindowLine);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(dir.Exists("MIRROR.PNG"));
  }
}

// A virtual X server on a display number of its own choosing, for the life of
// the object.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const int devNull = ::open("/dev/null", O_RDWR);
      ::dup2(devNull, STDIN_FILENO);
      ::dup2(devNull, STDOUT_FILENO);
      ::dup2(devNull, STDERR_FILENO);
      const std::string fd = std::to_string(ready[1]);
      // -noreset: by default the server starts afresh when its last client
      // leaves, and a client that connects meanwhile (the demo, just after a
      // probe of xdotool has left) is turned away.
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    pollfd fd = {ready[0], POLLIN, 0};
    const Clock::time_point end = Clock::now() + kWindowAppears;
    while (Clock::now() < end && ::poll(&fd, 1, 100) >= 0) {
      char c;
      if ((fd.revents & (POLLIN | POLLHUP)) == 0) continue;
      if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& name() const { return name_; }  // "" if it did not start

 private:
  pid_t pid_ = -1;
  std::string name_;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row after row
};

std::uint32_t Field(const std::string& bytes, std::size_t at) {
  const auto b = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(bytes[i])); };
  return (b(at) << 24) | (b(at + 1) << 16) | (b(at + 2) << 8) | b(at + 3);
}

std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const std::uint32_t value = (pixel & mask) >> shift;
  const std::uint32_t top = mask >> shift;
  return top == 255 ? value : value * 255 / top;
}

// A window dump in X's XWD format (as xwd writes it) for a true-colour
// visual of 24 or 32 bits per pixel.
Picture ParseXwd(const std::string& bytes) {
  Picture picture;
  if (bytes.size() < 100) return picture;
  const std::uint32_t headerSize = Field(bytes, 0);
  const std::uint32_t format = Field(bytes, 8);
  const int width = int(Field(bytes, 16));
  const int height = int(Field(bytes, 20));
  const std::uint32_t byteOrder = Field(bytes, 28);
  const std::uint32_t bitsPerPixel = Field(bytes, 44);
  const std::uint32_t bytesPerLine = Field(bytes, 48);
  const std::uint32_t masks[3] = {Field(bytes, 56), Field(bytes, 60), Field(bytes, 64)};
  const std::uint32_t colours = Field(bytes, 76);
  const std::size_t data = headerSize + std::size_t(colours) * 12;
  if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) return picture;
  if (bytes.size() < data + std::size_t(bytesPerLine) * std::size_t(height)) return picture;
  const std::size_t pixelBytes = bitsPerPixel / 8;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = data + std::size_t(y) * bytesPerLine + std::size_t(x) * pixelBytes;
      std::uint32_t pixel = 0;
      for (std::size_t i = 0; i < pixelBytes; ++i) {
        const std::uint32_t b = static_cast<unsigned char>(bytes[at + i]);
        pixel |= byteOrder == 0 ? b << (8 * i) : b << (8 * (pixelBytes - 1 - i));
      }
      picture.rgb.push_back((Channel(pixel, masks[0]) << 16) | (Channel(pixel, masks[1]) << 8) |
                            Channel(pixel, masks[2]));
    }
  }
  return picture;
}

Picture ReadPng(const std::string& bytes) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return picture;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return picture;
  picture.width = int(image.width);
  picture.height = int(image.height);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    picture.rgb.push_back((std::uint32_t(rgb[i]) << 16) | (std::uint32_t(rgb[i + 1]) << 8) |
                          rgb[i + 2]);
  }
  return picture;
}

// "" if the window shows the picture enlarged by a whole factor, else the
// first difference.
std::string CompareWindow(const Picture& window, const Picture& png) {
  if (png.width != 640 || png.height != 480) return "MIRROR.PNG is not 640 x 480";
  if (window.width == 0 || window.width % 640 != 0 || window.height * 640 != window.width * 480) {
    return "window is " + std::to_string(window.width) + " x " + std::to_string(window.height);
  }
  const int scale = window.width / 640;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const std::uint32_t shown =
          window.rgb[std::size_t(y) * std::size_t(window.width) + std::size_t(x)];
      const std::uint32_t saved = png.rgb[std::size_t(y / scale) * 640 + std::size_t(x / scale)];
      if (shown != saved) {
        std::ostringstream what;
        what << "window pixel " << x << "," << y << " is " << std::hex << shown
             << ", MIRROR.PNG has " << saved;
        return what.str();
      }
    }
  }
  return "";
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    display_ = std::make_unique<VirtualDisplay>();
    if (display_->name().empty()) GTEST_SKIP() << "Xvfb did not start";
  }

  std::vector<std::string> DisplayEnvironment() const {
    return {"DISPLAY=" + display_->name(), kLibraryLeaks};
  }

  ProgramRun X(const std::vector<std::string>& arguments) const {
    return RunProgram("/usr/bin/env", arguments, dir_.path(), "", {"DISPLAY=" + display_->name()});
  }

  // The id of the demo's visible window, "" if none appeared in time.
  std::string FindWindow(DemoRun& demo) const {
    const Clock::time_point end = Clock::now() + kWindowAppears;
    while (Clock::now() < end && demo.Running()) {
      const ProgramRun search = X({"xdotool", "search", "--onlyvisible", "--name", "^zonal"});
      if (search.exitStatus == 0 && !search.out.empty()) {
        return search.out.substr(0, search.out.find('\n'));
      }
      std::this_thread::sleep_for(50ms);
    }
    return "";
  }

  ScratchDirectory dir_;
  std::unique_ptr<VirtualDisplay> display_;
};

TEST_F(WindowTest, WindowShowsMirrorPngPixelForPixelAndEnterInItEndsTheRun) {
  DemoRun demo(dir_.path(), DisplayEnvironment());
  const std::string window = FindWindow(demo);
  ASSERT_FALSE(window.empty()) << "no window appeared; the demo wrote: " << demo.out();

  EXPECT_EQ(X({"xdotool", "getwindowname", window}).out, std::string(kDemoTitle) + "\n");
  const Picture png = ReadPng(dir_.Read("MIRROR.PNG"));
  // The first picture may reach the server a moment after the window maps.
  std::string difference = "not captured";
  const Clock::time_point end = Clock::now() + kWindowAppears;
  while (!difference.empty() && Clock::now() < end) {
    difference = CompareWindow(ParseXwd(X({"xwd", "-silent", "-id", window}).out), png);
    if (!difference.empty()) std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(difference, "");
  EXPECT_TRUE(demo.Running());

  EXPECT_EQ(X({"xdotool", "keydown", "--window", window, "Return"}).exitStatus, 0);
  EXPECT_EQ(demo.WaitForExit(kRunEnds), 0);
  EXPECT_EQ(demo.out(), "");  // nothing on the console while the window was open
}

TEST_F(WindowTest, OtherKeysInTheWindowDoNotEndTheWait) {
  DemoRun demo(dir_.path(), DisplayEnvironment());
  const std::string window = FindWindow(demo);
  ASSERT_FALSE(window.empty()) << "no window appeared; the demo wrote: " << demo.out();
  X({"xdotool", "key", "--window", window, "space", "a", "Escape"});
  EXPECT_EQ(demo.WaitForExit(500ms), -1);
  X({"xdotool", "keydown", "--window", window, "KP_Enter"});
  EXPECT_EQ(demo.WaitForExit(kRunEnds), 0);
  EXPECT_EQ(demo.out(), "");
}

TEST_F(WindowTest, LineOnStandardInputEndsTheWait) {
  DemoRun demo(dir_.path(), DisplayEnvironment());
  ASSERT_FALSE(FindWindow(demo).empty()) << "no window appeared; the demo wrote: " << demo.out();
  demo.WriteInput("no line end yet");
  EXPECT_EQ(demo.WaitForExit(300ms), -1);
  demo.WriteInput("\n");
  EXPECT_EQ(demo.WaitForExit(kRunEnds), 0);
  EXPECT_EQ(demo.out(), "");
}

TEST_F(WindowTest, EndOfStandardInputEndsTheWait) {
  DemoRun demo(dir_.path(), DisplayEnvironment());
  ASSERT_FALSE(FindWindow(demo).empty()) << "no window appeared; the demo wrote: " << demo.out();
  demo.CloseInput();
  EXPECT_EQ(demo.WaitForExit(kRunEnds), 0);
  EXPECT_EQ(demo.out(), "");
}

}  // namespace

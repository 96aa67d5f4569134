// A virtual X server for whole-program tests of the picture window, and the
// X client tools that find a window on it by its title, capture what the
// server holds for it and type keys into it, as a user would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/rgb_picture.h"
#include "support/run_program.h"

// The name of the first of the tools these tests drive (Xvfb, xdotool, xwd)
// that is not an executable file in a directory of PATH; "" if all are.
std::string MissingWindowTool();

// The setting that leaves the window library's own leaks out of the leak
// check of a sanitizer build ("LSAN_OPTIONS=suppressions=FILE:..."): the
// dlopen'ed SDL2 and the X and D-Bus libraries under it are not built with
// the sanitizers and keep some memory to the end, while a leak of our own
// still fails the run. The count of suppressed leaks is not printed, so the
// program's standard error stays its own.
std::string WindowLibraryLeaksSetting();

// An Xvfb server with one 1024 x 768 true-colour screen on a display number
// that the server picks from the free ones (-displayfd), so that tests running
// side by side each have their own. The constructor waits up to startLimit for
// the server to accept connections; name() is "" if it did not. The server
// runs with -noreset: by default it starts afresh when its last client leaves,
// and a client connecting meanwhile (the program under test, just after a
// probe of xdotool has left) would be turned away. It does not listen on TCP.
// The destructor ends it (SIGTERM) and reaps it; it is also ended if the test
// process dies first.
class VirtualDisplay {
 public:
  using Duration = std::chrono::steady_clock::duration;

  explicit VirtualDisplay(Duration startLimit);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }  // ":N", or "" if it did not start

  // The environment settings for a program that is to show its window here:
  // DISPLAY and WindowLibraryLeaksSetting().
  std::vector<std::string> ProgramEnvironment() const;

  // Runs an X client (found on PATH) with `arguments`, the first being its
  // name, against this display.
  ProgramRun RunClient(const std::vector<std::string>& arguments) const;

  // The id of a visible (mapped) window whose title matches the extended
  // regular expression titlePattern, asked for every 50 ms until `owner`
  // ends or `limit` has passed; "" if none appeared by then.
  std::string FindWindow(const std::string& titlePattern, RunningProgram& owner,
                         Duration limit) const;

  // The window's title as the server holds it (UTF-8 as it was set), "" if
  // it cannot be read.
  std::string WindowTitle(const std::string& window) const;

  // The window's contents as the server holds them; an empty picture if
  // the capture failed (for instance the window has gone).
  RgbPicture Capture(const std::string& window) const;

  // Captures the window until it shows `expected` enlarged by a whole factor
  // (DifferenceFromScaled) or `limit` has passed: a window's first contents
  // may reach the server a moment after it is mapped. Returns "" once it
  // does, else the last difference seen.
  std::string AwaitPicture(const std::string& window, const RgbPicture& expected,
                           Duration limit) const;

  // Sends the window the press (without the release) of the key named by
  // the X keysym `key` ("Return", "KP_Enter"); false if xdotool failed. A
  // program that closes its window on the press leaves no window for a
  // release to go to.
  bool PressKey(const std::string& window, const std::string& key) const;

  // Sends the window the press and release of each key in turn.
  bool TypeKeys(const std::string& window, const std::vector<std::string>& keys) const;

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A stand-in display server for the tests of a display that misbehaves. A
// silent one accepts every connection (the kernel completes it) and never
// reads or writes; a refusing one reads the client's first message and
// answers it with one byte and hangs up, as a server turns a client away; a
// hanging-up one closes each connection at once, before the client says
// anything. An X stand-in listens on
// 127.0.0.1, TCP port 6000 + N for a free N (name() "127.0.0.1:N", a DISPLAY
// value); a Wayland stand-in on a Unix socket in a directory of its own
// (name() its absolute path, a WAYLAND_DISPLAY value). name() is "" if it
// could not listen. The destructor stops it.
class StubDisplay {
 public:
  enum class Behaviour { silent, refusing, hangingUp };
  enum class Protocol { x11, wayland };

  StubDisplay(Behaviour behaviour, Protocol protocol);
  ~StubDisplay();
  StubDisplay(const StubDisplay&) = delete;
  StubDisplay& operator=(const StubDisplay&) = delete;

  const std::string& name() const { return name_; }

 private:
  void Serve(Behaviour behaviour);

  std::unique_ptr<ScratchDirectory> socketDir_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::thread server_;
  std::string name_;
};

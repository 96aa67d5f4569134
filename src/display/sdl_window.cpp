// The picture window through SDL2, opened with dlopen and driven through a
// small table of the functions it needs. SDL's headers give the exact types;
// nothing of SDL is linked.
#include "display/sdl_window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/display_probe.h"
#include "runtime/fp_traps.h"
#include "runtime/runtime_error.h"
#include "runtime/utf8_sequence.h"

namespace {

constexpr const char* kLibraryName = "libSDL2-2.0.so.0";
// How long each turn of the wait sleeps on standard input before it looks at
// the window's events again.
constexpr int kInputWaitMilliseconds = 20;
constexpr float kStandardDotsPerInch = 96.0f;
// A live local display answers in milliseconds; one that has not answered in
// this time counts as no display.
constexpr int kDisplayAnswerMilliseconds = 2000;

struct SdlApi {
  decltype(&SDL_SetHint) setHint;
  decltype(&SDL_Init) init;
  decltype(&SDL_Quit) quit;
  decltype(&SDL_GetCurrentVideoDriver) getCurrentVideoDriver;
  decltype(&SDL_GetDisplayDPI) getDisplayDpi;
  decltype(&SDL_GetDesktopDisplayMode) getDesktopDisplayMode;
  decltype(&SDL_CreateWindow) createWindow;
  decltype(&SDL_DestroyWindow) destroyWindow;
  decltype(&SDL_GetWindowSurface) getWindowSurface;
  decltype(&SDL_UpdateWindowSurface) updateWindowSurface;
  decltype(&SDL_CreateRGBSurfaceWithFormatFrom) createRgbSurfaceWithFormatFrom;
  decltype(&SDL_FreeSurface) freeSurface;
  decltype(&SDL_UpperBlit) upperBlit;
  decltype(&SDL_PollEvent) pollEvent;
};

template <class Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

// Loads the library and every function of the table; false if any is missing.
bool LoadSdl(SdlApi& sdl) {
  void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  return Resolve(library, "SDL_SetHint", sdl.setHint) && Resolve(library, "SDL_Init", sdl.init) &&
         Resolve(library, "SDL_Quit", sdl.quit) &&
         Resolve(library, "SDL_GetCurrentVideoDriver", sdl.getCurrentVideoDriver) &&
         Resolve(library, "SDL_GetDisplayDPI", sdl.getDisplayDpi) &&
         Resolve(library, "SDL_GetDesktopDisplayMode", sdl.getDesktopDisplayMode) &&
         Resolve(library, "SDL_CreateWindow", sdl.createWindow) &&
         Resolve(library, "SDL_DestroyWindow", sdl.destroyWindow) &&
         Resolve(library, "SDL_GetWindowSurface", sdl.getWindowSurface) &&
         Resolve(library, "SDL_UpdateWindowSurface", sdl.updateWindowSurface) &&
         Resolve(library, "SDL_CreateRGBSurfaceWithFormatFrom",
                 sdl.createRgbSurfaceWithFormatFrom) &&
         Resolve(library, "SDL_FreeSurface", sdl.freeSurface) &&
         Resolve(library, "SDL_UpperBlit", sdl.upperBlit) &&
         Resolve(library, "SDL_PollEvent", sdl.pollEvent);
}

// The value of an environment variable that is set and not empty, else null.
const char* NamedValue(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

bool Named(const char* variable) { return NamedValue(variable) != nullptr; }

// The displays named in the environment that answer in time.
struct LiveDisplays {
  bool x = false;
  bool wayland = false;
};

LiveDisplays ProbeDisplays() {
  LiveDisplays live;
  if (const char* display = NamedValue("DISPLAY")) {
    live.x = XDisplayAnswers(display, kDisplayAnswerMilliseconds);
  }
  if (const char* wayland = NamedValue("WAYLAND_DISPLAY")) {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    live.wayland = WaylandDisplayAnswers(wayland, runtimeDir != nullptr ? runtimeDir : "",
                                         kDisplayAnswerMilliseconds);
  }
  return live;
}

// The whole enlargement for a high-density display, within the desktop.
int PixelScale(const SdlApi& sdl) {
  float dotsPerInch = 0.0f;
  int scale = 1;
  if (sdl.getDisplayDpi(0, nullptr, &dotsPerInch, nullptr) == 0 &&
      dotsPerInch >= 2.0f * kStandardDotsPerInch) {
    scale = int(dotsPerInch / kStandardDotsPerInch);
  }
  SDL_DisplayMode desktop;
  if (sdl.getDesktopDisplayMode(0, &desktop) == 0) {
    while (scale > 1 &&
           (Raster::kWidth * scale > desktop.w || Raster::kHeight * scale > desktop.h)) {
      --scale;
    }
  }
  return scale;
}

// 0xXXRRGGBB pixels of the raster, each repeated into a scale x scale square.
std::vector<std::uint32_t> ScaledPixels(const Raster& raster, int scale) {
  const int width = Raster::kWidth * scale;
  std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(Raster::kHeight * scale));
  for (int y = 0; y < Raster::kHeight * scale; ++y) {
    for (int x = 0; x < width; ++x) {
      const PaletteColour& c = kPalette[raster.Pixel(x / scale, y / scale)];
      pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
          (std::uint32_t(c.red) << 16) | (std::uint32_t(c.green) << 8) | c.blue;
    }
  }
  return pixels;
}

enum class InputState { waiting, ended };

// Waits up to timeoutMs for standard input and takes what it has ready;
// ended once a line feed or the end of input has been read.
InputState PollStandardInput(int timeoutMs) {
  for (;;) {
    pollfd fd = {STDIN_FILENO, POLLIN, 0};
    int ready = ::poll(&fd, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return InputState::waiting;
    timeoutMs = 0;
    char c;
    ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got == 0) return InputState::ended;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) return InputState::waiting;
      RuntimeErrorFromErrno(errno, "reading standard input");
    }
    if (c == '\n') return InputState::ended;
  }
}

bool EndsTheWait(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      return true;
    case SDL_WINDOWEVENT:
      return event.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_KEYDOWN:
      return event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER;
    default:
      return false;
  }
}

// Copies the picture to the window; false if the window has no surface.
bool Draw(const SdlApi& sdl, SDL_Window* window, SDL_Surface* picture) {
  SDL_Surface* target = sdl.getWindowSurface(window);
  if (target == nullptr) return false;
  sdl.upperBlit(picture, nullptr, target, nullptr);
  sdl.updateWindowSurface(window);
  return true;
}

// The window's life from creation to destruction; false if it cannot be made.
bool RunWindow(const SdlApi& sdl, const Raster& raster, const std::string& title) {
  const int scale = PixelScale(sdl);
  const int width = Raster::kWidth * scale;
  const int height = Raster::kHeight * scale;
  SDL_Window* window = sdl.createWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
  if (window == nullptr) return false;
  std::vector<std::uint32_t> pixels = ScaledPixels(raster, scale);
  // A format without alpha: the blit copies colours unchanged, with no blending.
  SDL_Surface* picture = sdl.createRgbSurfaceWithFormatFrom(
      pixels.data(), width, height, 32, width * int(sizeof(std::uint32_t)), SDL_PIXELFORMAT_RGB888);
  if (picture == nullptr || !Draw(sdl, window, picture)) {
    if (picture != nullptr) sdl.freeSurface(picture);
    sdl.destroyWindow(window);
    return false;
  }
  // The sleep is on standard input, and the window's events are polled: SDL's
  // own timed wait would post itself a wake-up message to the window, which
  // can reach the X server after the window is gone and end the process
  // with an X error.
  // A failing read of standard input leaves as a runtime error; the window
  // goes first, so the program's end does not meet it open.
  try {
    bool waiting = true;
    while (waiting) {
      if (PollStandardInput(kInputWaitMilliseconds) == InputState::ended) break;
      SDL_Event event;
      while (waiting && sdl.pollEvent(&event) != 0) {
        if (EndsTheWait(event)) {
          waiting = false;
        } else if (event.type == SDL_WINDOWEVENT &&
                   (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
          Draw(sdl, window, picture);
        }
      }
    }
  } catch (...) {
    sdl.freeSurface(picture);
    sdl.destroyWindow(window);
    throw;
  }
  sdl.freeSurface(picture);
  sdl.destroyWindow(window);
  return true;
}

}  // namespace

std::string Utf8Caption(std::string_view caption) {
  std::string text;
  while (!caption.empty()) {
    const unsigned char c = static_cast<unsigned char>(caption[0]);
    const std::size_t length = c < 0x80 ? 0 : Utf8SequenceLength(caption, 0);
    // Control characters, of ASCII and (past the UTF-8 sequences) of Latin-1,
    // show as spaces.
    const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && length == 0 && c < 0xA0);
    if (length > 0) {
      text += caption.substr(0, length);
      caption.remove_prefix(length);
    } else if (control) {
      text += ' ';
      caption.remove_prefix(1);
    } else if (c < 0x80) {
      text += char(c);
      caption.remove_prefix(1);
    } else {
      text += char(0xC0 | (c >> 6));
      text += char(0x80 | (c & 0x3F));
      caption.remove_prefix(1);
    }
  }
  return text;
}

bool ShowRasterInWindow(const Raster& raster, std::string_view caption) {
  if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) return false;
  const std::string title = Utf8Caption(caption);
  MaskedFloatingPointTraps masked;
  const LiveDisplays live = ProbeDisplays();
  if (!live.x && !live.wayland) return false;
  SdlApi sdl{};
  if (!LoadSdl(sdl)) return false;
  // Ctrl-C in the terminal ends the program as at any other time, instead of
  // arriving as a request to close the window; and a picture on the screen is
  // no reason to keep the screen saver away.
  sdl.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl.setHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // With only one kind of display answering, SDL need not try the other,
  // which could hang or complain on standard error. (A driver the user names
  // in SDL_VIDEODRIVER still takes precedence over this.)
  if (!live.wayland) sdl.setHint(SDL_HINT_VIDEODRIVER, "x11");
  if (!live.x) sdl.setHint(SDL_HINT_VIDEODRIVER, "wayland");
  if (sdl.init(SDL_INIT_VIDEO) != 0) {
    sdl.quit();
    return false;
  }
  const char* driver = sdl.getCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
      std::strcmp(driver, "offscreen") == 0) {
    sdl.quit();
    return false;
  }
  // X11 takes the picture as plain pixels; through a 3D texture instead, SDL
  // would load the OpenGL libraries and make the window a second time. Other
  // drivers (Wayland) have only the texture way.
  if (std::strcmp(driver, "x11") == 0) sdl.setHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  bool shown = false;
  try {
    shown = RunWindow(sdl, raster, title);
  } catch (...) {
    sdl.quit();
    throw;
  }
  sdl.quit();
  return shown;
}

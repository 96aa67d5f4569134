// The picture window: its title text, the fallback to a console line where no
// window can be shown, and under a virtual X server the window's pixels as the
// X server holds them, compared with MIRROR.PNG, and every way its wait ends.
#include "display/sdl_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/rgb_picture.h"
#include "support/run_program.h"
#include "support/x_display.h"

namespace {

using namespace std::chrono_literals;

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

struct FallbackCase {
  const char* name;
  std::vector<std::string> environment;
};

// A display that answers and then turns the window library away (the
// refusing stand-in) has the library loaded before it fails, so those runs
// take its leak suppressions. The video drivers that show nothing are asked
// for with a display that answers, so that the library is started.
TEST(WindowFallbackTest, WithoutAWindowTheRunSavesThePictureAndSaysSo) {
  const StubDisplay refusing(StubDisplay::Behaviour::refusing, StubDisplay::Protocol::x11);
  const StubDisplay silent(StubDisplay::Behaviour::silent, StubDisplay::Protocol::x11);
  ASSERT_FALSE(refusing.name().empty() || silent.name().empty()) << "no stand-in display";
  const std::string answering = "DISPLAY=" + refusing.name();
  const FallbackCase cases[] = {
      {"no display named", {}},
      {"empty display names", {"DISPLAY=", "WAYLAND_DISPLAY="}},
      {"no server at the display", {"DISPLAY=:59999"}},
      {"server that accepts and never answers", {"DISPLAY=" + silent.name()}},
      {"server that refuses the window library", {answering, WindowLibraryLeaksSetting()}},
      {"dummy video driver", {answering, "SDL_VIDEODRIVER=dummy", WindowLibraryLeaksSetting()}},
      {"offscreen video driver",
       {answering, "SDL_VIDEODRIVER=offscreen", WindowLibraryLeaksSetting()}},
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

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = MissingWindowTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    display_ = std::make_unique<VirtualDisplay>(kWindowAppears);
    if (display_->name().empty()) GTEST_SKIP() << "Xvfb did not start";
  }

  // The demo, started with its window on the test's display.
  RunningProgram StartDemo() const {
    return RunningProgram(PRESENT_RASTER_DEMO, {}, dir_.path(), display_->ProgramEnvironment());
  }

  // The id of the demo's visible window, "" if none appeared in time.
  std::string FindWindow(RunningProgram& demo) const {
    return display_->FindWindow("^zonal", demo, kWindowAppears);
  }

  ScratchDirectory dir_;
  std::unique_ptr<VirtualDisplay> display_;
};

TEST_F(WindowTest, WindowShowsMirrorPngPixelForPixelAndEnterInItEndsTheRun) {
  RunningProgram demo = StartDemo();
  const std::string window = FindWindow(demo);
  ASSERT_FALSE(window.empty()) << "no window appeared; the demo wrote: " << demo.out()
                               << demo.err();

  EXPECT_EQ(display_->WindowTitle(window), kDemoTitle);
  const RgbPicture png = ReadPngPicture(dir_.Read("MIRROR.PNG"));
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 480);
  EXPECT_EQ(display_->AwaitPicture(window, png, kWindowAppears), "");
  EXPECT_TRUE(demo.Running());

  EXPECT_TRUE(display_->PressKey(window, "Return"));
  EXPECT_EQ(demo.WaitForExit(kRunEnds), 0);
  EXPECT_EQ(demo.out(), "");  // nothing on the console while the window was open
}

TEST_F(WindowTest, OtherKeysInTheWindowDoNotEndTheWait) {
  RunningProgram demo = StartDemo();
  const std::string window = FindWindow(demo);
  ASSERT_FALSE(window.empty()) << "no window appeared; the demo wrote: " << demo.out()
                               << demo.err();
  EXPECT_TRUE(display_->TypeKeys(window, {"space", "a", "Escape"}));
  EXPECT_EQ(demo.WaitForExit(500ms), -1);
  EXPECT_TRUE(display_->PressKey(window, "KP_Enter"));
  EXPECT_EQ(demo.WaitForExit(kRunEnds), 0);
  EXPECT_EQ(demo.out(), "");
}

TEST_F(WindowTest, LineOnStandardInputEndsTheWait) {
  RunningProgram demo = StartDemo();
  ASSERT_FALSE(FindWindow(demo).empty())
      << "no window appeared; the demo wrote: " << demo.out() << demo.err();
  EXPECT_TRUE(demo.WriteInput("no line end yet"));
  EXPECT_EQ(demo.WaitForExit(300ms), -1);
  EXPECT_TRUE(demo.WriteInput("\n"));
  EXPECT_EQ(demo.WaitForExit(kRunEnds), 0);
  EXPECT_EQ(demo.out(), "");
}

TEST_F(WindowTest, EndOfStandardInputEndsTheWait) {
  RunningProgram demo = StartDemo();
  ASSERT_FALSE(FindWindow(demo).empty())
      << "no window appeared; the demo wrote: " << demo.out() << demo.err();
  demo.CloseInput();
  EXPECT_EQ(demo.WaitForExit(kRunEnds), 0);
  EXPECT_EQ(demo.out(), "");
}

}  // namespace

// Complete runs of the program with its deviation plot in a window on a
// virtual X server: the window's title and pixels against MIRROR.PNG, each
// way its wait ends, and the console transcript around it, which must be the
// run without a display less the line that names the saved picture.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "support/rgb_picture.h"
#include "support/run_program.h"
#include "support/x_display.h"

namespace {

using namespace std::chrono_literals;

// Generous bounds for a loaded machine (a sanitizer build, tests side by
// side on two cores); a passing run takes a fraction of a second.
constexpr auto kWindowAppears = 20s;
constexpr auto kRunEnds = 20s;

constexpr const char* kExample = "foucault-8inch.txt";
constexpr const char* kTitle = "zonal \xE2\x80\x94 8 inch f/6, second test";
constexpr const char* kPrompt = "\r\nHit <Enter> for mirror deviation plot> ";
constexpr const char* kNoWindowLine = "Deviation plot saved as MIRROR.PNG.\r\n";

class WindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = MissingWindowTool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    display_ = std::make_unique<VirtualDisplay>(kWindowAppears);
    if (display_->name().empty()) GTEST_SKIP() << "Xvfb did not start";
    const std::string measurement =
        ReadFileBytes(std::filesystem::path(ZONAL_SOURCE_DIR) / "examples" / kExample);
    ASSERT_FALSE(measurement.empty()) << kExample;
    dir_.Write("m.txt", measurement);

    // The same file without a display: the picture is only saved and the
    // run says so between the prompt and the repeated summary lines.
    console_.Write("m.txt", measurement);
    const ProgramRun run = RunProgram(ZonalBinary(), {"m.txt"}, console_.path(), "\n");
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const std::size_t at = run.out.find(kPrompt);
    ASSERT_NE(at, std::string::npos) << run.out;
    ASSERT_EQ(run.out.substr(0, 2), "\r\n");
    summary_ = run.out.substr(2, at - 2);
    ASSERT_EQ(run.out, "\r\n" + summary_ + kPrompt + kNoWindowLine + summary_);
  }

  // zonal on the measurement file, with its window on the test's display.
  RunningProgram StartZonal() const {
    return RunningProgram(ZonalBinary(), {"m.txt"}, dir_.path(), display_->ProgramEnvironment());
  }

  // What the console shows up to the plot: the echo of the file and summary
  // lines 3..15, then the prompt.
  std::string BeforeThePlot() const { return "\r\n" + summary_ + kPrompt; }
  // The whole transcript of a run that showed its plot in a window: summary
  // lines 1..15 follow the prompt directly.
  std::string WindowTranscript() const { return BeforeThePlot() + summary_; }

  ScratchDirectory dir_;      // the run with the window
  ScratchDirectory console_;  // the run without a display
  std::string summary_;       // summary lines 1..15 as printed, each with CR LF
  std::unique_ptr<VirtualDisplay> display_;
};

TEST_F(WindowRunTest, WindowShowsMirrorPngPixelForPixelAndEnterInItEndsTheRun) {
  RunningProgram zonal = StartZonal();
  ASSERT_TRUE(zonal.WriteInput("\n"));
  const std::string window = display_->FindWindow("^zonal", zonal, kWindowAppears);
  ASSERT_FALSE(window.empty()) << "no window appeared; zonal wrote: " << zonal.out() << zonal.err();
  EXPECT_EQ(display_->WindowTitle(window), kTitle);

  // The picture file is complete by the time the window is up.
  const std::string savedWhileShown = dir_.Read("MIRROR.PNG");
  const RgbPicture saved = ReadPngPicture(savedWhileShown);
  ASSERT_EQ(saved.width, 640) << "MIRROR.PNG while the window is shown";
  ASSERT_EQ(saved.height, 480);
  EXPECT_EQ(display_->AwaitPicture(window, saved, kWindowAppears), "");

  // The run waits, and has written nothing since the prompt.
  EXPECT_TRUE(zonal.Running());
  EXPECT_EQ(zonal.out(), BeforeThePlot());

  EXPECT_TRUE(display_->PressKey(window, "Return"));
  ASSERT_EQ(zonal.WaitForExit(kRunEnds), 0) << zonal.out() << zonal.err();
  EXPECT_EQ(zonal.out(), WindowTranscript());
  EXPECT_EQ(zonal.out().find("Deviation plot saved as"), std::string::npos);
  EXPECT_EQ(zonal.err(), "");
  EXPECT_EQ(dir_.Read("MIRROR.PNG"), savedWhileShown) << "the picture file changed";
}

TEST_F(WindowRunTest, ThePictureAndThePlotFileDoNotDependOnTheDisplay) {
  RunningProgram zonal = StartZonal();
  ASSERT_TRUE(zonal.WriteInput("\n"));
  ASSERT_FALSE(display_->FindWindow("^zonal", zonal, kWindowAppears).empty())
      << "no window appeared; zonal wrote: " << zonal.out() << zonal.err();
  zonal.CloseInput();
  ASSERT_EQ(zonal.WaitForExit(kRunEnds), 0) << zonal.out() << zonal.err();
  EXPECT_EQ(zonal.out(), WindowTranscript());

  const std::string windowPng = dir_.Read("MIRROR.PNG");
  EXPECT_FALSE(windowPng.empty());
  EXPECT_TRUE(windowPng == console_.Read("MIRROR.PNG")) << "MIRROR.PNG differs";
  EXPECT_EQ(dir_.Read("MIRROR.GGP"), console_.Read("MIRROR.GGP"));
}

// --batch with a display: no window, no wait; the transcript and the files of
// the run without a display.
TEST_F(WindowRunTest, ABatchRunOpensNoWindowAndWaitsForNothing) {
  RunningProgram zonal(ZonalBinary(), {"--batch", "m.txt"}, dir_.path(),
                       display_->ProgramEnvironment());
  EXPECT_EQ(display_->FindWindow("^zonal", zonal, kRunEnds), "") << "a window appeared";
  ASSERT_EQ(zonal.WaitForExit(kRunEnds), 0) << zonal.out() << zonal.err();
  EXPECT_EQ(zonal.out(), BeforeThePlot() + kNoWindowLine + summary_);
  EXPECT_EQ(zonal.err(), "");
  EXPECT_EQ(dir_.Read("MIRROR.PNG"), console_.Read("MIRROR.PNG"));
  EXPECT_EQ(dir_.Read("MIRROR.GGP"), console_.Read("MIRROR.GGP"));
}

// Standard input that ends the plot wait without a key in the window. The
// first line answers the prompt; the window's wait must take what follows
// it, which a buffered read of that first line would have swallowed. No
// "Deviation plot saved as" line in the transcript shows that the window,
// not the console fallback, did the waiting.
struct InputCase {
  const char* name;
  const char* input;
  bool closeAfterIt;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class WindowRunInputTest : public WindowRunTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(WindowRunInputTest, StandardInputEndsThePlotWait) {
  RunningProgram zonal = StartZonal();
  ASSERT_TRUE(zonal.WriteInput(GetParam().input));
  if (GetParam().closeAfterIt) zonal.CloseInput();
  ASSERT_EQ(zonal.WaitForExit(kRunEnds), 0) << zonal.out() << zonal.err();
  EXPECT_EQ(zonal.out(), WindowTranscript());
  EXPECT_EQ(zonal.err(), "");
  EXPECT_FALSE(ReadPngPicture(dir_.Read("MIRROR.PNG")).rgb.empty());
}

INSTANTIATE_TEST_SUITE_P(Inputs, WindowRunInputTest,
                         ::testing::Values(InputCase{"SecondLineWithTheFirst", "\n\n", false},
                                           InputCase{"EndOfInputAfterTheFirstLine", "\n", true}),
                         [](const ::testing::TestParamInfo<InputCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace

// The picture made beside the run: the same bytes as the picture saved where
// the run saves it, no file by its name before Commit, a thread prepared
// ahead that makes it or ends without a trace, and a file that cannot be
// written failing at Commit as it always has.
#include "driver/background_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/png_file.h"
#include "picture/raster.h"
#include "runtime/runtime_error.h"
#include "support/run_program.h"
#include "text/deviation_plot.h"

namespace {

// A 100 mm mirror whose surface error rises from -20 nm at the centre to
// 35 nm at the edge, asymmetric so that a flipped curve would show.
ReductionState SurfaceState() {
  ReductionState state;
  const int m = 100;
  state.profileLast = std::int16_t(m);
  state.profileR.assign(m + 1);
  state.surfaceError.assign(m + 1);
  for (int i = 0; i <= m; ++i) {
    const ExtReal u = ExtReal(i) / 100.0L;
    state.profileR[i] = ExtReal(i);
    state.surfaceError[i] = (55.0L * u * u * u - 20.0L) / 1000000.0L;
    state.errorMax = std::max(state.errorMax, state.surfaceError[i]);
    state.errorMin = std::min(state.errorMin, state.surfaceError[i]);
  }
  state.peakToValley = state.errorMax - state.errorMin;
  return state;
}

std::string ExpectedPng(const ReductionState& state) {
  Raster raster;
  DrawDeviationPlot(state, raster);
  const std::vector<unsigned char> bytes = EncodePng(raster);
  return std::string(bytes.begin(), bytes.end());
}

TEST(BackgroundPictureThreads, TakesItsNameAtCommitWithTheBytesOfTheRunsOwnPicture) {
  ScratchDirectory dir;
  ReductionState state = SurfaceState();
  const std::string expected = ExpectedPng(state);
  BackgroundPicture picture((dir.path() / "MIRROR.PNG").string());
  picture.Start(state);
  // The record may change on while the picture is made from its copy.
  state.surfaceError.assign(state.profileLast + 1, 0.0L);
  state.peakToValley = 0.0L;
  EXPECT_FALSE(dir.Exists("MIRROR.PNG"));
  picture.Commit(SurfaceState());
  EXPECT_EQ(dir.Read("MIRROR.PNG"), expected);
}

TEST(BackgroundPictureThreads, APreparedThreadMakesThePictureOnceStarted) {
  ScratchDirectory dir;
  ReductionState state = SurfaceState();
  const std::string expected = ExpectedPng(state);
  BackgroundPicture picture((dir.path() / "MIRROR.PNG").string());
  picture.Prepare();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  picture.Start(state);
  state.peakToValley = 0.0L;
  picture.Commit(SurfaceState());
  EXPECT_EQ(dir.Read("MIRROR.PNG"), expected);
}

TEST(BackgroundPictureThreads, APreparedThreadGivenNoPictureEndsAndLeavesNothing) {
  ScratchDirectory dir;
  const ReductionState state = SurfaceState();
  {
    BackgroundPicture picture((dir.path() / "MIRROR.PNG").string());
    picture.Prepare();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // Committed without a start, the prepared thread ends and the caller
  // makes the picture.
  BackgroundPicture picture((dir.path() / "MIRROR.PNG").string());
  picture.Prepare();
  picture.Commit(state);
  EXPECT_EQ(dir.Read("MIRROR.PNG"), ExpectedPng(state));
}

TEST(BackgroundPictureThreads, WithoutStartCommitMakesThePictureItself) {
  ScratchDirectory dir;
  const ReductionState state = SurfaceState();
  BackgroundPicture picture((dir.path() / "MIRROR.PNG").string());
  picture.Commit(state);
  EXPECT_EQ(dir.Read("MIRROR.PNG"), ExpectedPng(state));
}

TEST(BackgroundPictureThreads, AFileThatCannotBeCreatedFailsAtCommitAsTheRunsOwnSave) {
  ScratchDirectory dir;
  const ReductionState state = SurfaceState();
  const std::string path = (dir.path() / "missing" / "MIRROR.PNG").string();
  std::string expected;
  try {
    Raster raster;
    DrawDeviationPlot(state, raster);
    SaveRasterAsPng(raster, path);
    FAIL() << "saved into a missing directory";
  } catch (const RuntimeFailure& failure) {
    expected = std::to_string(failure.code()) + " " + failure.text();
  }
  BackgroundPicture picture(path);
  picture.Start(state);
  try {
    picture.Commit(state);
    FAIL() << "committed into a missing directory";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(std::to_string(failure.code()) + " " + failure.text(), expected);
  }
}

}  // namespace

// The picture's drawing, encoding and disk wait taken off the run's path;
// only the rename stays where the run has always saved it.
#include "driver/background_picture.h"

#include <system_error>
#include <utility>
#include <vector>

#include "picture/png_file.h"
#include "picture/raster.h"
#include "text/deviation_plot.h"

BackgroundPicture::BackgroundPicture(std::string pngPath) : path_(std::move(pngPath)) {}

BackgroundPicture::~BackgroundPicture() {
  if (thread_.joinable()) thread_.join();
}

void BackgroundPicture::Make(const ReductionState& copy) {
  Raster picture;
  DrawDeviationPlot(copy, picture);
  const std::vector<unsigned char> bytes = EncodePng(picture);
  file_.emplace(path_);
  file_->Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  file_->Sync();
}

void BackgroundPicture::Start(const ReductionState& state) {
  copy_.profileLast = state.profileLast;
  copy_.profileR = state.profileR;
  copy_.surfaceError = state.surfaceError;
  copy_.errorMax = state.errorMax;
  copy_.errorMin = state.errorMin;
  copy_.peakToValley = state.peakToValley;
  fegetmode(&mode_);
  try {
    thread_ = std::thread([this] {
      std::feclearexcept(FE_ALL_EXCEPT);
      fesetmode(&mode_);
      try {
        Make(copy_);
      } catch (...) {
        error_ = std::current_exception();
      }
      raised_ = std::fetestexcept(FE_ALL_EXCEPT);
    });
  } catch (const std::system_error&) {
    // Commit makes the picture on its own thread.
  }
}

void BackgroundPicture::Commit(const ReductionState& state) {
  if (thread_.joinable()) {
    thread_.join();
    // Flags the caller has masked cannot trap; raising them here leaves the
    // caller's flags as if it had drawn the picture itself.
    const int raised = raised_ & ~fegetexcept();
    if (raised != 0) std::feraiseexcept(raised);
    if (!error_) {
      file_->Commit();
      return;
    }
    // Whatever failed there (no memory beside the run's threads, a file that
    // cannot be created or written) is tried again here, where it either
    // works or fails as it always has, with the same runtime error.
    file_.reset();
  }
  Raster picture;
  DrawDeviationPlot(state, picture);
  SaveRasterAsPng(picture, path_);
}

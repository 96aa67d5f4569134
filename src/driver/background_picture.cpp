// The picture's drawing, encoding and disk wait taken off the run's path;
// only the rename stays where the run has always saved it.
#include "driver/background_picture.h"

#include <utility>
#include <vector>

#include "picture/png_file.h"
#include "picture/raster.h"
#include "text/deviation_plot.h"

BackgroundPicture::BackgroundPicture(std::string pngPath) : path_(std::move(pngPath)) {}

BackgroundPicture::~BackgroundPicture() { EndThread(); }

bool BackgroundPicture::EndThread() {
  if (!thread_.started()) return false;
  bool made = true;
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    if (order_ == Order::wait) {
      order_ = Order::end;
      made = false;
    }
  }
  ordered_.notify_one();
  thread_.Join();
  return made;
}

void BackgroundPicture::Make(const ReductionState& copy) {
  Raster picture;
  DrawDeviationPlot(copy, picture);
  const std::vector<unsigned char> bytes = EncodePng(picture);
  file_.emplace(path_);
  file_->Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  file_->Sync();
}

void BackgroundPicture::Body(void* self) {
  BackgroundPicture& picture = *static_cast<BackgroundPicture*>(self);
  {
    std::unique_lock<std::mutex> lock(picture.mutex_);
    picture.ordered_.wait(lock, [&] { return picture.order_ != Order::wait; });
    if (picture.order_ == Order::end) return;
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  fesetmode(&picture.mode_);
  try {
    picture.Make(picture.copy_);
  } catch (...) {
    picture.error_ = std::current_exception();
  }
  picture.raised_ = std::fetestexcept(FE_ALL_EXCEPT);
}

void BackgroundPicture::Prepare() {
  if (!thread_.started()) thread_.Start(&Body, this);
}

void BackgroundPicture::Start(const ReductionState& state) {
  copy_.profileLast = state.profileLast;
  copy_.profileR = state.profileR;
  copy_.surfaceError = state.surfaceError;
  copy_.errorMax = state.errorMax;
  copy_.errorMin = state.errorMin;
  copy_.peakToValley = state.peakToValley;
  fegetmode(&mode_);
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    order_ = Order::make;
  }
  ordered_.notify_one();
  // Without a prepared thread, one started now finds its order given; one
  // that cannot be started leaves the picture to Commit.
  if (!thread_.started()) thread_.Start(&Body, this);
}

void BackgroundPicture::Commit(const ReductionState& state) {
  if (EndThread()) {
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

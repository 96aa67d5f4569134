// The deviation plot of a batch run made on a thread of its own: drawn,
// encoded and written to its file, and put on the disk, while the far field
// is computed, then renamed into place where the run saves it.
#pragma once

#include <cfenv>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include "model/reduction_state.h"
#include "runtime/safe_output_file.h"
#include "runtime/worker_thread.h"

#ifdef _WIN32
#include "runtime/fenv_win32.h"
#endif

class BackgroundPicture {
 public:
  // Nothing started: the picture of pngPath is yet to be made.
  explicit BackgroundPicture(std::string pngPath);
  // Ends a prepared thread that was given no picture, and waits for the
  // thread; a file that was never committed is removed.
  ~BackgroundPicture();
  BackgroundPicture(const BackgroundPicture&) = delete;
  BackgroundPicture& operator=(const BackgroundPicture&) = delete;

  // Starts the thread now, to wait for Start, so that it is up when the
  // picture's data is instead of being started then: a thread just started
  // takes a while before it first runs. A thread that cannot be started is
  // not an error (Start tries again). At most once, before Start.
  void Prepare();

  // Copies what DrawDeviationPlot reads (the grid, the surface error and its
  // extremes), so that the record may change on; then on the prepared thread,
  // or a new one, in the caller's floating-point control modes, draws the
  // plot, encodes it and writes it to a SafeOutputFile for pngPath, and syncs
  // that. Needs the surface pass done. A thread that cannot be started is
  // not an error: Commit then does it all.
  void Start(const ReductionState& state);

  // What SaveRasterAsPng(DrawDeviationPlot(state)) does, with the work done
  // on the thread if Start started one: waits for it and renames its file
  // into place. Without a thread, or when the thread failed (its temporary
  // file, if any, is removed), it draws and saves the picture of `state` on
  // the calling thread, so that a failure that lasts (a file that cannot be
  // created, written or synced) ends the run here with the runtime error it
  // always gave. At most once.
  void Commit(const ReductionState& state);

 private:
  // What the thread is told: to wait, to make the picture, or to end.
  enum class Order { wait, make, end };

  static void Body(void* self);
  void Make(const ReductionState& copy);
  // Ends a thread still waiting, and waits for the thread; whether it was
  // told to make the picture.
  bool EndThread();

  std::string path_;
  ReductionState copy_;
  std::optional<SafeOutputFile> file_;
  std::exception_ptr error_;
  femode_t mode_{};
  int raised_ = 0;  // exception flags the thread raised
  std::mutex mutex_;
  std::condition_variable ordered_;
  Order order_ = Order::wait;
  WorkerThread thread_;
};

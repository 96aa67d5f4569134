// The closing thread: a queue of descriptors, closed one after another.
#include "runtime/deferred_close.h"

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

#include "runtime/worker_thread.h"

namespace {

struct Closer {
  std::mutex mutex;
  std::condition_variable queued;  // a descriptor to close
  std::condition_variable closed;  // the queue emptied
  std::vector<int> descriptors;
  int unfinished = 0;  // queued and not yet closed
  bool tried = false;  // the thread has been started, or tried
  WorkerThread thread;
};

// Never destroyed: the thread may still wait on it while the process ends.
Closer& TheCloser() {
  static Closer* const closer = new Closer;
  return *closer;
}

void CloseQueued(void* argument) {
  Closer& closer = *static_cast<Closer*>(argument);
  std::unique_lock<std::mutex> lock(closer.mutex);
  for (;;) {
    closer.queued.wait(lock, [&] { return !closer.descriptors.empty(); });
    const int fd = closer.descriptors.back();
    closer.descriptors.pop_back();
    lock.unlock();
    ::close(fd);
    lock.lock();
    if (--closer.unfinished == 0) closer.closed.notify_all();
  }
}

}  // namespace

void CloseLater(int fd) noexcept {
  if (fd < 0) return;
  try {
    Closer& closer = TheCloser();
    std::unique_lock<std::mutex> lock(closer.mutex);
    if (!closer.tried) {
      closer.tried = true;
      closer.thread.Start(&CloseQueued, &closer);
    }
    if (closer.thread.started()) {
      closer.descriptors.push_back(fd);
      ++closer.unfinished;
      lock.unlock();
      closer.queued.notify_one();
      return;
    }
  } catch (const std::bad_alloc&) {
    // Closed here, below.
  }
  ::close(fd);
}

void FinishDeferredCloses() noexcept {
  Closer& closer = TheCloser();
  std::unique_lock<std::mutex> lock(closer.mutex);
  closer.closed.wait(lock, [&] { return closer.unfinished == 0; });
}

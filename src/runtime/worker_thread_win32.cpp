// A worker's thread on Windows: a std::thread, placed by the system.
#include <new>
#include <system_error>

#include "runtime/worker_thread.h"

bool WorkerThread::Start(Body body, void* argument) noexcept {
  if (started_) return false;
  try {
    thread_ = std::thread(body, argument);
    started_ = true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void WorkerThread::Join() noexcept {
  if (!started_) return;
  thread_.join();
  started_ = false;
}

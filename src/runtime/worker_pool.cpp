// Worker threads that wait for a batch, take indices from a shared counter
// until none is left, and report back; the calling thread takes indices too.
#include "runtime/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfenv>
#include <exception>
#include <new>
#include <system_error>

#include "runtime/fp_traps.h"  // the control modes, where the C library lacks them

struct WorkerPool::Batch {
  TaskCall call = nullptr;
  void* task = nullptr;
  int count = 0;
  std::atomic<int> next{0};    // the next index to hand out
  femode_t mode{};             // the caller's floating-point control modes
  std::atomic<int> raised{0};  // exception flags raised in the workers
  std::mutex errorMutex;
  std::exception_ptr error;  // of the lowest index that threw
  int errorIndex = 0;
};

namespace {

int ClampThreads(int threadCount) { return std::clamp(threadCount, 1, WorkerPool::kMaxThreads); }

}  // namespace

// Takes indices until the batch has none left; every task runs even when
// others throw, and the lowest-index exception is kept.
void WorkerPool::RunTasks(Batch& batch) {
  for (;;) {
    const int index = batch.next.fetch_add(1, std::memory_order_relaxed);
    if (index >= batch.count) return;
    try {
      batch.call(batch.task, index);
    } catch (...) {
      const std::lock_guard<std::mutex> guard(batch.errorMutex);
      if (!batch.error || index < batch.errorIndex) {
        batch.error = std::current_exception();
        batch.errorIndex = index;
      }
    }
  }
}

WorkerPool::WorkerPool(int threadCount)
    : threadCount_(threadCount == kUsableCpus ? kUsableCpus : ClampThreads(threadCount)) {}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Once the first worker has ended it starts no more, so the list of the
  // others is complete.
  if (first_.joinable()) first_.join();
  for (std::thread& worker : others_) worker.join();
}

int WorkerPool::threadCount() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return threadCount_ == kUsableCpus ? ClampThreads(UsableCpuCount()) : threadCount_;
}

int WorkerPool::startedWorkers() const {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return !starting_; });
  return (first_.joinable() ? 1 : 0) + int(others_.size());
}

// Called with mutex_ held. Starting a thread takes tens of microseconds, most
// of it in the kernel's address-space lock; the first worker takes that on
// while the caller computes.
void WorkerPool::StartWorkers() {
  started_ = true;
  if (threadCount_ == kUsableCpus) threadCount_ = ClampThreads(UsableCpuCount());
  const int others = threadCount_ - 2;
  try {
    others_.reserve(std::size_t(std::max(others, 0)));
    first_ = std::thread([this, others] { StartOthersThenWork(others); });
    starting_ = true;
  } catch (const std::system_error&) {
    // No thread to be had (a stack that does not fit the address space, a
    // process limit): the caller does the work.
  } catch (const std::bad_alloc&) {
  }
}

void WorkerPool::StartOthersThenWork(int others) {
  for (int n = 0; n < others; ++n) {
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      if (stopping_) break;
    }
    try {
      std::thread worker([this] { WorkerLoop(); });
      const std::lock_guard<std::mutex> guard(mutex_);
      others_.push_back(std::move(worker));  // within the reserved capacity
    } catch (const std::system_error&) {
      break;  // the ones started so far do the work
    }
  }
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    starting_ = false;
  }
  done_.notify_all();
  WorkerLoop();
}

void WorkerPool::Run(int count, TaskCall call, void* task) {
  if (count <= 0) return;
  Batch batch;
  batch.call = call;
  batch.task = task;
  batch.count = count;

  std::unique_lock<std::mutex> lock(mutex_);
  const bool serial = busy_ || count == 1 || threadCount_ == 1;
  if (!serial && !started_) StartWorkers();
  if (serial || !first_.joinable()) {
    lock.unlock();
    RunTasks(batch);
  } else {
    busy_ = true;
    fegetmode(&batch.mode);
    batch_ = &batch;
    ++generation_;
    lock.unlock();
    wake_.notify_all();

    RunTasks(batch);

    // Every index has been handed out: no worker may join any more, and the
    // ones inside finish their last task.
    lock.lock();
    batch_ = nullptr;
    done_.wait(lock, [this] { return inBatch_ == 0; });
    busy_ = false;
    lock.unlock();
    // Flags the caller has masked cannot trap; raising them here leaves the
    // caller's flags as if it had done all the work itself.
    const int raised = batch.raised.load(std::memory_order_relaxed) & ~fegetexcept();
    if (raised != 0) std::feraiseexcept(raised);
  }
  if (batch.error) std::rethrow_exception(batch.error);
}

void WorkerPool::WorkerLoop() {
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A worker that comes up while a batch runs joins it.
    wake_.wait(lock, [&] { return stopping_ || (batch_ != nullptr && generation_ != seen); });
    if (stopping_) return;
    seen = generation_;
    Batch& batch = *batch_;
    ++inBatch_;
    lock.unlock();

    // The control modes are per thread: take the caller's, with clear flags,
    // before the first task.
    std::feclearexcept(FE_ALL_EXCEPT);
    fesetmode(&batch.mode);
    RunTasks(batch);
    batch.raised.fetch_or(std::fetestexcept(FE_ALL_EXCEPT), std::memory_order_relaxed);

    lock.lock();
    if (--inBatch_ == 0) done_.notify_all();
  }
}

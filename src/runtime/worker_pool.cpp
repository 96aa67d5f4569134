// Worker threads that wait for a batch, take indices from a shared counter
// until none is left, and report back; the calling thread takes indices too.
#include "runtime/worker_pool.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfenv>
#include <exception>
#include <new>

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

// Set while a thread runs a background task: a ParallelFor from inside one
// runs on that thread alone, as one from inside a batch's task does.
thread_local bool tInBackgroundTask = false;

int ClampThreads(int threadCount) { return std::clamp(threadCount, 1, WorkerPool::kMaxThreads); }

}  // namespace

// Runs task `index`; of the exceptions its batch's tasks throw, the
// lowest-index one is kept.
void WorkerPool::RunTask(Batch& batch, int index) {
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

// Takes indices until the batch has none left; every task runs even when
// others throw.
void WorkerPool::RunTasks(Batch& batch) {
  for (;;) {
    const int index = batch.next.fetch_add(1, std::memory_order_relaxed);
    if (index >= batch.count) return;
    RunTask(batch, index);
  }
}

WorkerPool::WorkerPool(int threadCount)
    : threadCount_(threadCount == kUsableCpus ? kUsableCpus : ClampThreads(threadCount)) {}

WorkerPool::~WorkerPool() {
  std::unique_lock<std::mutex> lock(mutex_);
  stopping_ = true;
  // Once every start has been tried no slot changes any more.
  done_.wait(lock, [this] { return starting_ == 0; });
  lock.unlock();
  wake_.notify_all();
  for (int i = 0; i < workerCount_; ++i) slots_[i].thread.Join();
}

int WorkerPool::threadCount() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return threadCount_ == kUsableCpus ? ClampThreads(UsableCpuCount()) : threadCount_;
}

int WorkerPool::startedWorkers() const {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return starting_ == 0; });
  int started = 0;
  for (int i = 0; i < workerCount_; ++i) started += slots_[i].thread.started() ? 1 : 0;
  return started;
}

void WorkerPool::Start() {
  const std::lock_guard<std::mutex> guard(mutex_);
  if (!started_) StartWorkers();
}

namespace {

// A worker's stack (8 MB as a rule), and room beyond it for what the run
// still allocates after the workers are up (the picture, the exports).
constexpr std::size_t kWorkerStackBytes = std::size_t(8) << 20;
constexpr std::size_t kHeadroomBytes = std::size_t(16) << 20;

// Whether the address space has room for `workers` workers' stacks and the
// headroom: a worker that fits but leaves the run no memory would end the run
// later, where one not started only makes it slower. Probed by reserving the
// whole span, without touching it, and giving it back.
bool RoomForWorkers(int workers) {
#ifdef _WIN32
  (void)workers;
  return true;
#else
  const std::size_t span = std::size_t(workers) * kWorkerStackBytes + kHeadroomBytes;
  void* reserved =
      ::mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved == MAP_FAILED) return false;
  ::munmap(reserved, span);
  return true;
#endif
}

}  // namespace

// Called with mutex_ held. Starting a thread takes tens of microseconds, most
// of it in the kernel's address-space lock; the caller takes on one start and
// a few workers the rest, side by side, while the caller computes.
void WorkerPool::StartWorkers() {
  started_ = true;
  if (threadCount_ == kUsableCpus) threadCount_ = ClampThreads(UsableCpuCount());
  if (threadCount_ < 2) return;
  const int workers = threadCount_ - 1;
  slots_.reset(new (std::nothrow) Slot[std::size_t(workers)]);
  if (!slots_) return;  // the caller does the work
  workerCount_ = workers;
  for (int i = 0; i < workers; ++i) {
    slots_[i].pool = this;
    slots_[i].index = i;
  }
  // One probe for all, while no worker runs yet: giving back a reservation
  // makes the kernel stop every thread of the process that is on a CPU, so
  // each worker's own probe would stop the ones already up. Only when the
  // whole set does not fit is each worker checked before its start.
  roomForAll_ = RoomForWorkers(workers);
  // Slot 0 is written here, by the caller; every other slot by its parent
  // before that parent leaves starting_, so a reader that has waited for
  // starting_ to reach 0 sees every slot as it stays.
  ++starting_;
  if (!StartWorker(0)) --starting_;
}

// Starts the worker of one slot, which counts in starting_ (added by the
// thread that starts it) until it has tried to start its children. False when
// the thread could not be started: no stack that fits the address space, a
// process limit.
bool WorkerPool::StartWorker(int slot) {
  if (!roomForAll_ && !RoomForWorkers(1)) return false;
  return slots_[slot].thread.Start(&WorkerMain, &slots_[slot]);
}

void WorkerPool::WorkerMain(void* slot) {
  const Slot& self = *static_cast<const Slot*>(slot);
  self.pool->StartChildrenThenWork(self.index);
}

namespace {

// The number of workers that start others: about the square root of the
// number of workers, so that no worker starts more than about twice that
// many, and few: the C library makes a memory arena for every thread that
// starts another.
int StarterCount(int workers) {
  int starters = 1;
  while (starters * starters < workers) ++starters;
  return starters;
}

}  // namespace

// Worker 0, started by the caller, first starts workers 1 .. s - 1 (s =
// StarterCount), and then each of the s starters starts every s-th of the
// others, worker j starting s + j, 2s + j, ... The lock is not held while a
// thread starts, so that starts by different starters overlap and a batch in
// progress runs on. A worker that cannot be started ends its starter's
// starting; the ones started so far do the work.
void WorkerPool::StartChildrenThenWork(int slot) {
  const int workers = workerCount_;
  const int starters = StarterCount(workers);
  auto start = [this](int child) {
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      if (stopping_) return false;
      ++starting_;
    }
    if (StartWorker(child)) return true;
    const std::lock_guard<std::mutex> guard(mutex_);
    --starting_;
    return false;
  };
  bool going = true;
  if (slot == 0) {
    for (int child = 1; going && child < starters && child < workers; ++child) going = start(child);
  }
  if (slot < starters) {
    for (int child = starters + slot; going && child < workers; child += starters) {
      going = start(child);
    }
  }
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    if (--starting_ == 0) done_.notify_all();
  }
  WorkerLoop();
}

void WorkerPool::Run(int count, TaskCall call, void* task, AsideCall asideCall, void* aside) {
  // The caller's own work; its exception waits until the batch is over, as
  // the batch lives in this frame.
  std::exception_ptr asideError;
  auto runAside = [&] {
    if (asideCall == nullptr) return;
    try {
      asideCall(aside);
    } catch (...) {
      asideError = std::current_exception();
    }
  };
  if (count <= 0) {
    runAside();
    if (asideError) std::rethrow_exception(asideError);
    return;
  }
  Batch batch;
  batch.call = call;
  batch.task = task;
  batch.count = count;

  std::unique_lock<std::mutex> lock(mutex_);
  const bool serial = busy_ || tInBackgroundTask || count == 1 || threadCount_ == 1;
  if (!serial && !started_) StartWorkers();
  if (serial || workerCount_ == 0 || !slots_[0].thread.started()) {
    lock.unlock();
    runAside();
    RunTasks(batch);
  } else {
    busy_ = true;
    fegetmode(&batch.mode);
    batch_ = &batch;
    ++generation_;
    lock.unlock();
    wake_.notify_all();

    runAside();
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
  if (asideError) std::rethrow_exception(asideError);
  if (batch.error) std::rethrow_exception(batch.error);
}

void WorkerPool::WorkerLoop() {
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A worker that comes up while a batch runs joins it; a ParallelFor
    // batch comes before the background batch's next task.
    wake_.wait(lock, [&] {
      return stopping_ || (batch_ != nullptr && generation_ != seen) || BackgroundLeft();
    });
    if (stopping_) return;
    if (batch_ == nullptr || generation_ == seen) {
      RunBackgroundTask(lock);
      continue;
    }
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

bool WorkerPool::BackgroundLeft() const {
  return background_ && background_->next.load(std::memory_order_relaxed) < background_->count;
}

// Called with mutex_ held, and returns with it held: one index of the
// background batch, run without the lock, so that a worker looks for a
// ParallelFor batch between two background tasks.
void WorkerPool::RunBackgroundTask(std::unique_lock<std::mutex>& lock) {
  Batch& batch = *background_;
  const int index = batch.next.fetch_add(1, std::memory_order_relaxed);
  if (index >= batch.count) return;
  ++inBackground_;
  lock.unlock();
  std::feclearexcept(FE_ALL_EXCEPT);
  fesetmode(&batch.mode);
  tInBackgroundTask = true;
  RunTask(batch, index);
  tInBackgroundTask = false;
  batch.raised.fetch_or(std::fetestexcept(FE_ALL_EXCEPT), std::memory_order_relaxed);
  lock.lock();
  if (--inBackground_ == 0) done_.notify_all();
}

bool WorkerPool::StartBackgroundBatch(int count, TaskCall call, void* task) {
  if (count <= 0) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  if (background_ || tInBackgroundTask) {
    lock.unlock();
    Batch batch;
    batch.call = call;
    batch.task = task;
    batch.count = count;
    RunTasks(batch);
    if (batch.error) std::rethrow_exception(batch.error);
    return false;
  }
  background_ = std::make_unique<Batch>();
  background_->call = call;
  background_->task = task;
  background_->count = count;
  fegetmode(&background_->mode);
  if (threadCount_ != 1 && !started_) StartWorkers();
  lock.unlock();
  wake_.notify_all();
  return true;
}

void WorkerPool::WaitBackground() { EndBackground(false); }

void WorkerPool::CancelBackground() { EndBackground(true); }

void WorkerPool::EndBackground(bool cancel) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!background_) return;
  Batch& batch = *background_;
  if (cancel) {
    batch.next.store(batch.count, std::memory_order_relaxed);
  } else {
    lock.unlock();
    // A batch from inside one of these tasks runs on this thread, as from a
    // worker's.
    tInBackgroundTask = true;
    RunTasks(batch);
    tInBackgroundTask = false;
    lock.lock();
  }
  done_.wait(lock, [this] { return inBackground_ == 0; });
  const std::unique_ptr<Batch> ended = std::move(background_);
  lock.unlock();
  if (cancel) return;
  const int raised = ended->raised.load(std::memory_order_relaxed) & ~fegetexcept();
  if (raised != 0) std::feraiseexcept(raised);
  if (ended->error) std::rethrow_exception(ended->error);
}

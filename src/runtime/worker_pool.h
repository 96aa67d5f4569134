// A small pool of worker threads that share out the tasks of one batch by
// index, each worker computing in the floating-point environment of the
// thread that handed out the batch.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>

#include "runtime/worker_thread.h"

// The number of CPUs this process may run on (its affinity mask), at least 1;
// 1 when the system does not say.
int UsableCpuCount();

class WorkerPool {
 public:
  // A thread count that means: as many as UsableCpuCount at the first batch.
  static constexpr int kUsableCpus = 0;
  // The most threads a pool runs; a larger count is taken as this.
  static constexpr int kMaxThreads = 256;

  // A pool in which threadCount threads work on each batch: the thread that
  // calls ParallelFor and threadCount - 1 workers (a count below 1 other than
  // kUsableCpus is taken as 1). Starts no thread: the workers are started by
  // Start, or else by the first batch that has more than one task, so a
  // process that never needs them never has them. A worker that cannot be
  // started (no memory for its stack, a thread limit) is not an error: the
  // ones that did start share the work, and with none the calling thread does
  // it all. No second attempt is made.
  explicit WorkerPool(int threadCount = kUsableCpus);
  // Stops the workers and waits for them (a pool that lives as long as the
  // process need never be destroyed: the process's end ends its workers).
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Calls task(index) once for every index in [0, count) and returns when all
  // calls have returned. The calls run on the calling thread and the workers
  // at once, in no fixed order, so a task must not depend on another one's
  // effects; each writes its own results by index and the caller combines
  // them afterwards in whatever order it needs, which makes the outcome the
  // same for any number of threads. Everything the tasks wrote is visible to
  // the caller on return.
  //   - Floating-point environment: each worker runs the batch with the
  //     caller's control modes (x87 control word and MXCSR: the enabled traps,
  //     rounding and precision), so a trapped fault in a worker ends the run
  //     with the same runtime error as on the caller. The exception flags
  //     that tasks raise in workers and that the caller has masked are raised
  //     on the caller on return, as if the caller had run them.
  //   - A task that throws does not stop the others; when all have run, the
  //     exception of the lowest index that threw is rethrown.
  //   - A call from inside a task, or from a second thread while a batch is
  //     running, runs its tasks on its own calling thread, one after another.
  template <class Task>
  void ParallelFor(int count, Task&& task) {
    Run(count, &CallTask<Task>, &task, nullptr, nullptr);
  }

  // ParallelFor with work of the caller's own: once the batch is handed to
  // the workers, the calling thread first calls aside() and then takes
  // indices too, so that its work overlaps theirs (on one thread, or when
  // the batch runs on the calling thread alone, aside() comes first and the
  // tasks after it). Returns when both are done; an exception from aside()
  // is rethrown once every task has run, before any exception of a task.
  template <class Task, class Aside>
  void ParallelFor(int count, Task&& task, Aside&& aside) {
    Run(count, &CallTask<Task>, &task, &CallAside<Aside>, &aside);
  }

  // Hands `count` tasks to the workers in the background and returns at once:
  // task(index) runs once for every index in [0, count), on the workers
  // whenever no ParallelFor batch is running (a worker joins a ParallelFor
  // batch as it ends its current background task), and the indices left when
  // the caller calls WaitBackground on the caller too. `task` must live until
  // WaitBackground or CancelBackground has returned, and may be called before
  // StartBackground returns. One background batch at a time: a second call
  // while one is unfinished (or a call from inside a background task) runs
  // its tasks on the calling thread at once and returns false, and the
  // caller then has no batch to wait for or cancel; true otherwise.
  //   - Floating-point environment: a task on a worker runs with the control
  //     modes of StartBackground's caller and clear flags, and the flags it
  //     raises that the caller has masked are raised on WaitBackground's
  //     caller; a task WaitBackground's caller takes runs in that caller's
  //     own environment, as a ParallelFor caller's share does.
  //   - A ParallelFor from inside a background task runs on its own thread.
  //   - The exception of the lowest index that threw is rethrown by
  //     WaitBackground once every task has run.
  template <class Task>
  bool StartBackground(int count, Task& task) {
    return StartBackgroundBatch(count, &CallTask<Task&>, &task);
  }
  // Runs the background batch's indices not yet taken on the calling thread,
  // then waits for the workers' tasks to end. Does nothing without one.
  void WaitBackground();
  // Leaves the background batch's indices not yet taken untaken and waits for
  // the tasks already begun to end (for a caller that unwinds before it
  // needs the results). Does nothing without one.
  void CancelBackground();

  // Starts the workers now, unless they have been started (or tried), and
  // returns at once, having started one thread at most: the workers start
  // one another, a few starters (about the square root of their number) each
  // starting about as many others side by side, so that they are all up after
  // a few thread starts' time instead of one start per worker in turn, while
  // the caller goes on with its own work.
  // A batch handed out while they come up is joined by each as it is up.
  // Does nothing for a pool of one thread.
  void Start();

  // The number of threads that work on a batch as asked, 1 .. kMaxThreads
  // (UsableCpuCount for kUsableCpus, once a batch has asked for it).
  int threadCount() const;
  // The number of workers started: 0 before Start or the first batch with
  // more than one task, at most threadCount() - 1. Waits until every attempt
  // to start one has been made.
  int startedWorkers() const;

 private:
  using TaskCall = void (*)(void* task, int index);
  struct Batch;

  template <class Task>
  static void CallTask(void* task, int index) {
    (*static_cast<std::remove_reference_t<Task>*>(task))(index);
  }
  using AsideCall = void (*)(void* aside);
  template <class Aside>
  static void CallAside(void* aside) {
    (*static_cast<std::remove_reference_t<Aside>*>(aside))();
  }

  // What a worker's thread starts with: its pool and its slot.
  struct Slot {
    WorkerPool* pool = nullptr;
    int index = 0;
    WorkerThread thread;
  };

  static void RunTask(Batch& batch, int index);
  static void RunTasks(Batch& batch);
  bool StartBackgroundBatch(int count, TaskCall call, void* task);
  bool BackgroundLeft() const;
  void RunBackgroundTask(std::unique_lock<std::mutex>& lock);
  void EndBackground(bool cancel);
  void Run(int count, TaskCall call, void* task, AsideCall asideCall, void* aside);
  void StartWorkers();
  bool StartWorker(int slot);
  static void WorkerMain(void* slot);
  void StartChildrenThenWork(int slot);
  void WorkerLoop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;          // a new batch, or stopping
  mutable std::condition_variable done_;  // a worker left a batch, or the starting ended
  int threadCount_;
  bool started_ = false;  // workers have been started (or tried)
  int starting_ = 0;      // threads that have yet to try to start their children
  bool busy_ = false;     // a batch is being run
  bool stopping_ = false;
  std::uint64_t generation_ = 0;  // counts the batches handed to the workers
  Batch* batch_ = nullptr;        // the batch workers may join, while it has tasks left
  int inBatch_ = 0;               // workers working on the current batch
  // The background batch, from StartBackground to the end of WaitBackground
  // or CancelBackground, and the workers running one of its tasks.
  std::unique_ptr<Batch> background_;
  int inBackground_ = 0;
  // One slot per worker, made before the first start; slot i's thread is
  // written once, by the thread that starts worker i.
  std::unique_ptr<Slot[]> slots_;
  int workerCount_ = 0;  // slots made
  // Every worker's stack and the headroom fitted the address space at once
  // when the workers were started: no worker needs its own check.
  bool roomForAll_ = false;
};

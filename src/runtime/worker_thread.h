// The thread of one pool worker, started on a plain function: nothing of
// ours is taken from the heap on either side, so a worker whose tasks
// allocate nothing and that starts no thread (the C library allocates for
// each thread it starts) never has the C library set up a memory arena for
// it; and on Linux the new thread is first placed on a CPU other than the one
// of the thread that starts it.
#pragma once

#ifdef _WIN32
#include <thread>
#else
#include <pthread.h>
#include <sched.h>
#endif

class WorkerThread {
 public:
  using Body = void (*)(void* argument);

  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts body(argument) on a new thread with the system's default stack
  // size. False when no thread could be started (no memory for its stack, a
  // thread limit); nothing is then left to join. At most once.
  //   A new thread is placed where the scheduler finds room for it, which
  // for a thread just created is often the CPU of its parent, busy with the
  // parent's own work until its time slice ends (milliseconds). So it is
  // started with that one CPU left out of its parent's mask, and takes the
  // whole mask back as it begins; a mask of one CPU is left as it is.
  bool Start(Body body, void* argument) noexcept;

  bool started() const noexcept { return started_; }

  // Waits for a started thread to end. At most once.
  void Join() noexcept;

 private:
  bool started_ = false;
#ifdef _WIN32
  std::thread thread_;
#else
  static void* Begin(void* self) noexcept;

  Body body_ = nullptr;
  void* argument_ = nullptr;
  pthread_t handle_{};
  bool restoreMask_ = false;  // the thread starts without its parent's CPU
  cpu_set_t mask_{};          // the parent's mask, for the thread to take back
#endif
};

// A worker's thread by pthread_create, first placed off its parent's CPU.
#include "runtime/worker_thread.h"

bool WorkerThread::Start(Body body, void* argument) noexcept {
  if (started_) return false;
  body_ = body;
  argument_ = argument;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
#ifdef __GLIBC__
  // A mask too small for the kernel's CPU numbering, or a CPU outside it,
  // leaves the placement to the scheduler.
  const int here = sched_getcpu();
  restoreMask_ = false;
  if (here >= 0 && here < CPU_SETSIZE && sched_getaffinity(0, sizeof mask_, &mask_) == 0 &&
      CPU_COUNT(&mask_) > 1 && CPU_ISSET(here, &mask_)) {
    cpu_set_t elsewhere = mask_;
    CPU_CLR(here, &elsewhere);
    restoreMask_ = pthread_attr_setaffinity_np(&attributes, sizeof elsewhere, &elsewhere) == 0;
  }
#endif
  started_ = pthread_create(&handle_, &attributes, &Begin, this) == 0;
  pthread_attr_destroy(&attributes);
#ifdef __GLIBC__
  // The C library applies the mask in the creation itself, which then fails
  // if the mask has meanwhile become one the kernel refuses (its CPU gone,
  // the process's set changed): such a thread starts unplaced instead.
  if (!started_ && restoreMask_) {
    restoreMask_ = false;
    started_ = pthread_create(&handle_, nullptr, &Begin, this) == 0;
  }
#endif
  return started_;
}

void* WorkerThread::Begin(void* self) noexcept {
  WorkerThread& thread = *static_cast<WorkerThread*>(self);
#ifdef __GLIBC__
  // A mask that cannot be taken back (the process's changed meanwhile)
  // leaves the thread on the CPUs it has.
  if (thread.restoreMask_) (void)sched_setaffinity(0, sizeof thread.mask_, &thread.mask_);
#endif
  thread.body_(thread.argument_);
  return nullptr;
}

void WorkerThread::Join() noexcept {
  if (!started_) return;
  pthread_join(handle_, nullptr);
  started_ = false;
}

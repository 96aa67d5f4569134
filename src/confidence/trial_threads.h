// The threads the trials run on. Work is handed out by trial index and every
// result is stored under its index, so the results do not depend on how many
// threads there are or on which thread ran which trial.
#pragma once

#include <functional>

// The number of CPUs this process may run on, at least 1.
int AvailableCpuCount();

// Calls body(worker, index) once for every index 0 .. count - 1, on at most
// `threads` threads (the calling thread is worker 0, the others 1, 2, ...);
// each worker takes the next index not yet taken. A thread that cannot be
// started is no error: the workers that did start share the work. Returns
// the number of workers that took part (at least 1), so a caller that keeps
// per-worker storage may size it for `threads` beforehand. `body` must not
// throw.
int ForEachIndex(int count, int threads, const std::function<void(int worker, int index)>& body);

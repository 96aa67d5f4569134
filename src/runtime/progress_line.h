// One line on standard error that tells how far long work has come: count,
// rate and time left, redrawn in place and cleared when the work is done. It
// appears only on a terminal (logs and pipes stay clean), only when allowed
// (--quiet forbids it), and only once the work has run for about a second,
// so that short work shows nothing at all.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

// Whether progress lines may be shown at all in this process (default: yes).
void AllowProgressLines(bool allowed);

class ProgressLine {
 public:
  // For work of `total` steps, named `what` ("Trials").
  ProgressLine(std::string what, long total);
  // Clears the line, if one was drawn.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Counts `steps` more steps done; any thread may call it. Redraws at most
  // ten times a second.
  void Advance(long steps);

  // The line for `done` of `total` steps after `seconds`: "Trials: 1200 of
  // 100000 (1.2 %), 350 a second, about 4 min 42 s left".
  static std::string Text(const std::string& what, long done, long total, long double seconds);

 private:
  using Clock = std::chrono::steady_clock;

  std::string what_;
  long total_;
  bool shown_;  // on a terminal and allowed
  Clock::time_point start_;
  std::atomic<long> done_{0};
  std::mutex drawing_;
  Clock::time_point lastDrawn_;
  bool drawn_ = false;
};

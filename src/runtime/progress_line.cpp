// The progress line: drawn with a carriage return over itself on standard
// error, and erased at the end.
#include "runtime/progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "runtime/terminal.h"

namespace {

std::atomic<bool> progressAllowed{true};

// Work shorter than this shows nothing; longer work is redrawn this often.
constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedraw = std::chrono::milliseconds(100);

void WriteToTerminal(const std::string& text) {
  const char* p = text.data();
  std::size_t size = text.size();
  while (size > 0) {
    const ssize_t done = ::write(STDERR_FILENO, p, size);
    if (done <= 0) return;  // a line that cannot be shown is only not shown
    p += done;
    size -= std::size_t(done);
  }
}

std::string Duration(long double seconds) {
  const long s = long(seconds + 0.5L);
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ld h %ld min", s / 3600, s % 3600 / 60);
  } else if (s >= 60) {
    std::snprintf(text, sizeof text, "%ld min %ld s", s / 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld s", s);
  }
  return text;
}

}  // namespace

void AllowProgressLines(bool allowed) { progressAllowed.store(allowed); }

ProgressLine::ProgressLine(std::string what, long total)
    : what_(std::move(what)),
      total_(total),
      shown_(progressAllowed.load() && IsTerminal(STDERR_FILENO)),
      start_(Clock::now()),
      lastDrawn_(start_) {}

ProgressLine::~ProgressLine() {
  // Erase to the end of the line and return to its start.
  if (drawn_) WriteToTerminal("\r\033[K");
}

void ProgressLine::Advance(long steps) {
  const long done = done_.fetch_add(steps) + steps;
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kQuietStart) return;
  // One thread draws; the others go on with their work.
  std::unique_lock<std::mutex> lock(drawing_, std::try_to_lock);
  if (!lock.owns_lock() || now - lastDrawn_ < kRedraw) return;
  lastDrawn_ = now;
  drawn_ = true;
  const long double seconds = std::chrono::duration<long double>(now - start_).count();
  std::string line = Text(what_, done, total_, seconds);
  line.insert(line.begin(), '\r');
  line.append("\033[K");
  WriteToTerminal(line);
}

std::string ProgressLine::Text(const std::string& what, long done, long total,
                               long double seconds) {
  char head[96];
  const long double percent =
      total > 0 ? 100.0L * static_cast<long double>(done) / static_cast<long double>(total)
                : 100.0L;
  std::snprintf(head, sizeof head, "%s: %ld of %ld (%.1Lf %%)", what.c_str(), done, total, percent);
  std::string text = head;
  if (seconds <= 0.0L || done <= 0) return text;
  const long double rate = static_cast<long double>(done) / seconds;
  char speed[48];
  std::snprintf(speed, sizeof speed, ", %.0Lf a second", rate);
  text += speed;
  if (done < total)
    text += ", about " + Duration(static_cast<long double>(total - done) / rate) + " left";
  return text;
}

// The progress line: its text, and where it is drawn (a terminal only, after
// the first second, erased at the end) and where it is not.
#include "runtime/progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

TEST(ProgressLineTest, SaysCountShareRateAndTimeLeft) {
  // 1200 in 4 s is 300 a second; the 98800 left then take 329.3 s, shown as 5 min 29 s.
  EXPECT_EQ(ProgressLine::Text("Trials", 1200, 100000, 4.0L),
            "Trials: 1200 of 100000 (1.2 %), 300 a second, about 5 min 29 s left");
  EXPECT_EQ(ProgressLine::Text("Trials", 50, 100, 1.0L),
            "Trials: 50 of 100 (50.0 %), 50 a second, about 1 s left");
  // With nothing left to do, the time left is omitted.
  EXPECT_EQ(ProgressLine::Text("Trials", 100, 100, 2.0L),
            "Trials: 100 of 100 (100.0 %), 50 a second");
  // No time has passed, so there is no rate to show and no estimate to derive from it.
  EXPECT_EQ(ProgressLine::Text("Trials", 0, 100, 0.0L), "Trials: 0 of 100 (0.0 %)");
  // 999990 left at 10 a second is 99999 s: 27 h 46 min, the odd 39 s dropped.
  EXPECT_EQ(ProgressLine::Text("Trials", 10, 1000000, 1.0L),
            "Trials: 10 of 1000000 (0.0 %), 10 a second, about 27 h 46 min left");
}

// Standard error of this process on the slave of a pseudo terminal while
// `work` runs; what the terminal received.
template <class Work>
std::string OnATerminal(Work work) {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "no terminal";
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(slave, STDERR_FILENO);
  // Nothing reads the master until `work` returns, so its output must fit the terminal's buffer.
  work();
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(slave);
  std::string received;
  char buffer[4096];
  pollfd ready = {master, POLLIN, 0};
  // Ends after 100 ms without data, or when the read fails because the closed slave has been
  // drained.
  while (::poll(&ready, 1, 100) > 0) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    received.append(buffer, std::size_t(n));
  }
  ::close(master);
  return received;
}

TEST(ProgressLineTest, LongWorkOnATerminalShowsTheLineAndErasesIt) {
  const std::string shown = OnATerminal([] {
    ProgressLine line("Trials", 10);
    line.Advance(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    line.Advance(4);
  });
  // A match at position 0 shows that the first Advance drew nothing; the rate depends on timing
  // and stays unchecked.
  EXPECT_EQ(shown.rfind("\rTrials: 5 of 10 (50.0 %), ", 0), 0u) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K") << shown;
}

TEST(ProgressLineTest, ShortWorkShowsNothing) {
  EXPECT_EQ(OnATerminal([] {
              ProgressLine line("Trials", 10);
              line.Advance(10);
            }),
            "");
}

TEST(ProgressLineTest, ForbiddenShowsNothing) {
  AllowProgressLines(false);
  const std::string shown = OnATerminal([] {
    ProgressLine line("Trials", 10);
    // Past the first second, so only the ban can keep the line away.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    line.Advance(4);
  });
  // Restored before the check, since the setting outlives this test.
  AllowProgressLines(true);
  EXPECT_EQ(shown, "");
}

}  // namespace

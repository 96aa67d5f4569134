// The console: lines with CR LF, and the wait for Enter, which takes its own
// line of standard input and no more.
#include "runtime/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/console_capture.h"

namespace {

// Runs console calls under WithConsole, which supplies the given text as standard input and
// returns what was written, so that line ends and input use can be compared byte for byte.
TEST(ConsoleTest, APromptHasNoLineEndAndALineHasCarriageReturnAndLineFeed) {
  EXPECT_EQ(WithConsole("",
                        [] {
                          ConsoleWriteLine("");
                          ConsoleWrite("Hit <Enter> for mirror deviation plot> ");
                        }),
            "\r\nHit <Enter> for mirror deviation plot> ");
}

TEST(ConsoleTest, TheWaitForEnterTakesExactlyOneLine) {
  WithConsole("\nnext line\n", [] {
    WaitForEnter();
    char rest[16] = {};
    // A raw read sees only what the wait left in the descriptor, so any reading ahead would show.
    // Nine characters and the line feed make 10.
    EXPECT_EQ(::read(STDIN_FILENO, rest, sizeof rest - 1), 10);
    EXPECT_STREQ(rest, "next line\n");
  });
  WithConsole("typed text\r\nmore\n", [] {
    WaitForEnter();
    char rest[8] = {};
    EXPECT_EQ(::read(STDIN_FILENO, rest, sizeof rest - 1), 5);
    EXPECT_STREQ(rest, "more\n");
  });
}

TEST(ConsoleTest, TheWaitForEnterReturnsAtTheEndOfInput) {
  EXPECT_EQ(WithConsole("no line end",
                        [] {
                          WaitForEnter();
                          // The first wait uses up the unfinished line; the second starts at the
                          // end of input and must return too.
                          WaitForEnter();
                          ConsoleWrite("went on");
                        }),
            "went on");
}

}  // namespace

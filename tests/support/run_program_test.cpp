// The limits a child run can be given: a time after which it is killed, and an
// address-space limit set before it starts.
#include "support/run_program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

namespace {

// Runs short shell commands through RunProgram and checks what the limits do to them. The timed
// tests set 200 ms against a sleep of 30 seconds, so only a kill can end them early. The
// address-space tests let the shell print its own limit with ulimit -v, once set by the test and
// once inherited.
TEST(RunProgramTest, ChildPastItsTimeLimitIsKilledAndReportedAsTimedOut) {
  ScratchDirectory dir;
  RunLimits limits;
  limits.timeoutMs = 200;
  ProgramRun run =
      RunProgram("/bin/sh", {"-c", "echo started; exec sleep 30"}, dir.path(), "", {}, limits);
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 128 + SIGKILL);
  EXPECT_EQ(run.out, "started\n");
}

// With both outputs closed, the poll loop of RunProgram ends early, so here the deadline has to be
// kept by its wait4 loop.
TEST(RunProgramTest, ChildThatClosesItsOutputAndGoesOnIsStillTimed) {
  ScratchDirectory dir;
  RunLimits limits;
  limits.timeoutMs = 200;
  ProgramRun run =
      RunProgram("/bin/sh", {"-c", "exec >&- 2>&- sleep 30"}, dir.path(), "", {}, limits);
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 128 + SIGKILL);
}

TEST(RunProgramTest, ChildWithinItsTimeLimitEndsNormally) {
  ScratchDirectory dir;
  RunLimits limits;
  limits.timeoutMs = 10000;
  ProgramRun run = RunProgram("/bin/sh", {"-c", "exit 3"}, dir.path(), "", {}, limits);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_GT(run.maxResidentKb, 0);
}

TEST(RunProgramTest, AddressSpaceLimitIsInForceInTheChild) {
  ScratchDirectory dir;
  RunLimits limits;
  // 256 * 2^20 = 268435456 bytes, which is 262144 units of 1024.
  limits.addressSpaceBytes = 256ull << 20;
  // The shell reports the limit in units of 1024 bytes.
  ProgramRun run = RunProgram("/bin/sh", {"-c", "ulimit -v"}, dir.path(), "", {}, limits);
  EXPECT_EQ(run.out, "262144\n");
  EXPECT_EQ(run.exitStatus, 0);
}

TEST(RunProgramTest, WithoutLimitsTheChildInheritsTheAddressSpaceLimit) {
  rlimit own = {};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &own), 0);
  // The test process may itself run under a limit, so the expected text is worked out from its
  // own.
  const std::string expected =
      own.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(own.rlim_cur / 1024);
  ScratchDirectory dir;
  ProgramRun run = RunProgram("/bin/sh", {"-c", "ulimit -v"}, dir.path());
  EXPECT_EQ(run.out, expected + "\n");
  EXPECT_FALSE(run.timedOut);
}

}  // namespace

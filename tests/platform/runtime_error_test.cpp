// Floating-point traps, which end the process with their runtime error line,
// and the runtime errors that travel to the driver as exceptions.
#include "runtime/runtime_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <string>

#include "runtime/fp_traps.h"
#include "runtime/line_writer.h"
#include "support/console_capture.h"
#include "support/run_program.h"
#include "support/runtime_failure.h"

namespace {

using RuntimeErrorDeathTest = ::testing::Test;

// The runtime error line goes to standard output; death tests see standard
// error, so the child sends one to the other first.
void InstallAndShowOutput() {
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  InstallRuntimeErrorHandlers();
}

volatile long double zero = 0.0L;  // volatile: the compiler must not fold the faults away

TEST_F(RuntimeErrorDeathTest, DivisionByZeroIs200) {
  EXPECT_EXIT(
      {
        InstallAndShowOutput();
        volatile long double q = 1.0L / zero;
        (void)q;
      },
      ::testing::ExitedWithCode(200), "Runtime error 200: division by zero");
}

TEST_F(RuntimeErrorDeathTest, OverflowIs205) {
  EXPECT_EXIT(
      {
        InstallAndShowOutput();
        volatile long double big = 1e4000L;
        volatile long double q = big * big;
        (void)q;
      },
      ::testing::ExitedWithCode(205), "Runtime error 205: floating-point overflow");
}

TEST_F(RuntimeErrorDeathTest, RootOfANegativeNumberIs207) {
  EXPECT_EXIT(
      {
        InstallAndShowOutput();
        volatile long double minusOne = zero - 1.0L;
        volatile long double q = std::sqrt(static_cast<long double>(minusOne));
        (void)q;
      },
      ::testing::ExitedWithCode(207), "Runtime error 207: invalid floating-point operation");
}

// The trap handler cannot unwind: it flushes the open files itself, so the
// lines written before the fault stay in them.
// A trap ends the process from its handler: the lines a descriptor's writer
// (the console's kind) still buffers are written out before the runtime error
// line, and an output file still being written is removed, so that the earlier
// file at its name stays as it was.
TEST_F(RuntimeErrorDeathTest, ATrapKeepsTheLinesOfOpenWritersAndTheEarlierOutputFiles) {
  ScratchDirectory dir;
  const std::string console = (dir.path() / "console.txt").string();
  const std::string output = dir.Write("out.txt", "earlier\r\n").string();
  EXPECT_EXIT(
      {
        InstallAndShowOutput();
        const int fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        LineWriter lines(fd, LineWriter::Flush::whenFull, "console.txt");
        lines.WriteLine("kept");
        LineWriter file = CreateTextFile(output);
        file.WriteLine("not kept");
        volatile long double q = 1.0L / zero;
        (void)q;
      },
      ::testing::ExitedWithCode(200), "Runtime error 200: division by zero");
  EXPECT_EQ(ReadFileBytes(console), "kept\r\n");
  EXPECT_EQ(ReadFileBytes(output), "earlier\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2)
      << "a temporary file was left";
}

TEST(RuntimeErrorTest, ASystemErrorUsesItsNumberAndDescription) {
  std::optional<RuntimeFailure> failure =
      CaughtRuntimeFailure([] { RuntimeErrorFromErrno(ENOENT, "reading x.dat"); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), ENOENT);
  EXPECT_EQ(failure->text(), "reading x.dat: No such file or directory");
  // errno 0 would be no error at all: the failure is an I/O error.
  failure = CaughtRuntimeFailure([] { RuntimeErrorFromErrno(0, "closing y"); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), EIO);
  EXPECT_EQ(failure->text(), "closing y: Input/output error");
}

TEST(RuntimeErrorTest, TheReportIsOneLineOnStandardOutputAndReturnsTheNumber) {
  int status = 0;
  std::string out = WithConsole("", [&] { status = ReportRuntimeError(106, "bad number"); });
  EXPECT_EQ(status, 106);
  EXPECT_EQ(out, "Runtime error 106: bad number\r\n");
}

TEST(RuntimeErrorTest, TheReportGoesToStandardErrorWhenStandardOutputFails) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  ScratchDirectory dir;
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = ::dup(STDOUT_FILENO);
  const int savedErr = ::dup(STDERR_FILENO);
  const int full = ::open("/dev/full", O_WRONLY);
  const int err = ::open((dir.path() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(full, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  const int status = ReportRuntimeError(kRuntimeHeapOverflow, "heap overflow");
  ::dup2(savedOut, STDOUT_FILENO);
  ::dup2(savedErr, STDERR_FILENO);
  for (int fd : {savedOut, savedErr, full, err}) ::close(fd);
  EXPECT_EQ(status, kRuntimeHeapOverflow);
  EXPECT_EQ(dir.Read("err"), "Runtime error 203: heap overflow\r\n");
}

// No new-handler ends the process: an allocation that cannot be had is a
// std::bad_alloc, which the driver reports as runtime error 203 and a run of
// many reductions gets back as a failed one.
TEST(RuntimeErrorTest, AnAllocationThatFailsIsABadAllocAfterStartUp) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reports an allocation this large instead of failing it";
#else
  InstallRuntimeErrorHandlers();
  fedisableexcept(FE_ALL_EXCEPT);
  volatile std::size_t huge = std::size_t(1) << 62;
  // Kept in a volatile pointer, so that the compiler cannot leave it out.
  char* volatile block = nullptr;
  EXPECT_THROW(block = new char[huge], std::bad_alloc);
  EXPECT_EQ(block, nullptr);
#endif
}

TEST(FloatingPointTrapsTest, MaskedCodeRunsAndLeavesNoPendingFlag) {
  InstallRuntimeErrorHandlers();
  {
    MaskedFloatingPointTraps masked;
    volatile long double q = 1.0L / zero;
    EXPECT_TRUE(std::isinf(static_cast<long double>(q)));
  }
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0);
  volatile long double fine = 2.0L / 4.0L;
  EXPECT_EQ(fine, 0.5L);
  fedisableexcept(FE_ALL_EXCEPT);
}

// Masked code inside masked code (a library call within a computation run
// with the traps masked) leaves the flags that the outer code raised.
TEST(FloatingPointTrapsTest, NestedMaskedCodeKeepsTheOuterFlags) {
  InstallRuntimeErrorHandlers();
  {
    MaskedFloatingPointTraps outer;
    volatile long double q = 1.0L / zero;
    (void)q;
    {
      MaskedFloatingPointTraps inner;
      volatile long double big = 1e4000L;
      volatile long double r = big * big;
      (void)r;
    }
    EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0) << "the inner code's flags are its own";
  }
  EXPECT_EQ(fegetexcept(), FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
  fedisableexcept(FE_ALL_EXCEPT);
}

}  // namespace

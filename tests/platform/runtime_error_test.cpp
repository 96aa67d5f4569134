// Floating-point traps, heap exhaustion and the runtime error line.
#include "platform/runtime_error.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <new>

#include "platform/fp_traps.h"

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

TEST_F(RuntimeErrorDeathTest, ExhaustedHeapIs203) {
  EXPECT_EXIT(
      {
        InstallAndShowOutput();
        std::get_new_handler()();
      },
      ::testing::ExitedWithCode(203), "Runtime error 203: heap overflow");
}

TEST_F(RuntimeErrorDeathTest, ASystemErrorUsesItsNumberAndDescription) {
  EXPECT_EXIT(
      {
        InstallAndShowOutput();
        RuntimeErrorFromErrno(ENOENT, "reading x.dat");
      },
      ::testing::ExitedWithCode(2), "Runtime error 2: reading x.dat: No such file or directory");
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

}  // namespace

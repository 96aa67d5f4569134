// Computations run with the traps masked: every way one can fail comes back as
// its outcome, the traps are as they were afterwards, and a success computes
// what it computes with the traps on.
#include "runtime/masked_computation.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "runtime/fatal_message.h"
#include "runtime/fp_traps.h"
#include "runtime/runtime_error.h"

namespace {

// Runs small computations through RunWithTrapsMasked and compares the ComputationOutcome with the
// expected kind, code and message. The failing ones come from a parameter table and either raise a
// floating-point flag, throw, or do both. The floating-point environment is shared by all the code
// on the thread, so the tests read the trap mask right after the run and then switch the traps off
// before checking anything.
volatile long double zero = 0.0L;  // volatile: the compiler must not fold the faults away
// Fits an x87 long double, whose largest value is near 1e4932, but its square, 1e8000, does not.
volatile long double big = 1e4000L;

void Divide() {
  volatile long double q = 1.0L / zero;
  (void)q;
}
void Overflow() {
  volatile long double q = big * big;
  (void)q;
}
void RootOfMinusOne() {
  // Built from the volatile zero so that the root is taken at run time, where it raises the
  // invalid flag.
  volatile long double minusOne = zero - 1.0L;
  volatile long double q = std::sqrt(static_cast<long double>(minusOne));
  (void)q;
}

// One way to fail and the outcome it must give. The computation is a std::function so that the
// table can hold both named functions and lambdas, and the name also becomes the suffix of the
// test.
struct FailureCase {
  const char* name;
  std::function<void()> computation;
  ComputationTermination termination;
  int code;
  const char* message;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class MaskedComputationFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(MaskedComputationFailure, ComesBackAsItsOutcomeAndLeavesTheTrapsOn) {
  // The three traps are expected on after the run, so they have to be on before it.
  InstallRuntimeErrorHandlers();
  const ComputationOutcome outcome = RunWithTrapsMasked(GetParam().computation);
  const int traps = fegetexcept();
  // Masked faults leave sticky flags behind. They must be cleared before the traps return, or the
  // fault would strike later in unrelated code.
  const int pending = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  // Keeps the traps from firing in the checks below or in later tests.
  fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.termination, GetParam().termination);
  EXPECT_EQ(outcome.code, GetParam().code);
  EXPECT_EQ(outcome.message, GetParam().message);
  EXPECT_EQ(traps, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  EXPECT_EQ(pending, 0) << "a flag left raised would trap at the next x87 instruction";
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayToFail, MaskedComputationFailure,
    testing::Values(
        FailureCase{"DivisionByZero", Divide, ComputationTermination::floatingPointFault, 200,
                    "division by zero"},
        FailureCase{"Overflow", Overflow, ComputationTermination::floatingPointFault, 205,
                    "floating-point overflow"},
        FailureCase{"InvalidOperation", RootOfMinusOne, ComputationTermination::floatingPointFault,
                    207, "invalid floating-point operation"},
        FailureCase{"SeveralFaultsGiveTheLowestNumber",
                    [] {
                      // The invalid operation (207) comes first and the overflow (205) second, yet
                      // 205 is expected: the flags record which faults happened but not their
                      // order, so the lowest number decides.
                      RootOfMinusOne();
                      Overflow();
                    },
                    ComputationTermination::floatingPointFault, 205, "floating-point overflow"},
        FailureCase{"FatalMessage", [] { throw FatalMessage("a message line"); },
                    ComputationTermination::fatalMessage, 1, "a message line"},
        FailureCase{"RuntimeError", [] { RuntimeError(28, "writing x: No space left on device"); },
                    ComputationTermination::runtimeError, 28, "writing x: No space left on device"},
        FailureCase{"HeapExhaustion", [] { throw std::bad_alloc(); },
                    ComputationTermination::runtimeError, 203, "heap overflow"},
        // With the traps on the run would have ended at the fault, before the
        // message that its not-a-number led to.
        FailureCase{"AFaultBeforeAMessageComesFirst",
                    [] {
                      // The flag raised here outranks the exception that follows, so the outcome
                      // is fault 207 and not the message with code 1.
                      RootOfMinusOne();
                      throw FatalMessage("the fit did not factorise");
                    },
                    ComputationTermination::floatingPointFault, 207,
                    "invalid floating-point operation"},
        // A library call masks the traps itself; the fault before it still counts.
        FailureCase{"AFaultBeforeNestedMaskedCodeStillCounts",
                    [] {
                      Divide();
                      // Masking again inside the computation, and undoing it at the end of the
                      // scope, must not lose the flag that Divide raised.
                      MaskedFloatingPointTraps library;
                    },
                    ComputationTermination::floatingPointFault, 200, "division by zero"}),
    [](const testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

TEST(MaskedComputation, ASuccessComputesTheSameBitsAsWithTheTrapsOn) {
  InstallRuntimeErrorHandlers();
  volatile long double x = 3.0L;
  // The root of 3 and the quotient are inexact, but inexact results are not among the trapped
  // faults, so this runs through with the traps on.
  const long double trapped = std::sqrt(static_cast<long double>(x)) / 7.0L;
  long double masked = 0.0L;
  const ComputationOutcome outcome =
      RunWithTrapsMasked([&] { masked = std::sqrt(static_cast<long double>(x)) / 7.0L; });
  const int traps = fegetexcept();
  fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.termination, ComputationTermination::success);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.message, "");
  // Exact equality is intended: masking may change how faults are reported but not precision or
  // rounding.
  EXPECT_EQ(masked, trapped);
  EXPECT_EQ(traps, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

TEST(MaskedComputation, OtherExceptionsPassThroughWithTheTrapsRestored) {
  InstallRuntimeErrorHandlers();
  // A logic_error is not turned into an outcome, unlike bad_alloc, which becomes runtime error
  // 203. The traps must be restored on this way out as well.
  EXPECT_THROW(RunWithTrapsMasked([] { throw std::logic_error("a programmer's error"); }),
               std::logic_error);
  const int traps = fegetexcept();
  fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(traps, FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

}  // namespace

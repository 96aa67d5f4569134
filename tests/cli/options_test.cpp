// The command-line options: help and version, usage errors, --batch,
// --output-dir, the GNU forms of writing them and `--`, and the prompt of the
// second wait at a terminal without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace {

using namespace std::chrono_literals;

// Generous for a loaded machine or a sanitizer build; a run takes milliseconds.
constexpr auto kRunEnds = 20s;

constexpr const char* kExample = "foucault-8inch.txt";
constexpr const char* kFirstPrompt = "Hit <Enter> for mirror deviation plot> ";
constexpr const char* kNoWindowLine = "Deviation plot saved as MIRROR.PNG.\r\n";
constexpr const char* kSecondPrompt = "Hit <Enter> to quit> ";

std::string Example() {
  return ReadFileBytes(std::filesystem::path(ZONAL_SOURCE_DIR) / "examples" / kExample);
}

// The plain run of the example with standard input at its end: the reference
// for every run below that must print the same.
struct Reference {
  Reference() {
    dir.Write("m.txt", Example());
    run = RunProgram(ZonalBinary(), {"m.txt"}, dir.path());
  }
  ScratchDirectory dir;
  ProgramRun run;
};

const Reference& PlainRun() {
  static const Reference reference;
  return reference;
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos;
       end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

// --- Help and version ---------------------------------------------------------

TEST(HelpOptionTest, BothSpellingsPrintTheUsageAndEveryOptionAndExitWithZero) {
  for (const char* spelling : {"--help", "-h"}) {
    SCOPED_TRACE(spelling);
    ScratchDirectory dir;
    dir.Write("m.txt", Example());
    // Help wins over a run: the file named beside it is not read.
    ProgramRun run = RunProgram(ZonalBinary(), {spelling, "m.txt"}, dir.path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(dir.Exists("MIRROR.GGP"));
    std::vector<std::string> lines = SplitCrLf(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Usage: zonal [OPTIONS] FILE");
    for (const char* option :
         {"-h, --help", "--version", "-b, --batch", "-o, --output-dir DIR", "FILE"}) {
      bool listed = false;
      for (const std::string& line : lines)
        listed = listed || line.rfind("  " + std::string(option), 0) == 0;
      EXPECT_TRUE(listed) << option << " not listed in\n" << run.out;
    }
    EXPECT_EQ(run.out.find('\n'), run.out.find("\r\n") + 1) << "a line end without CR";
  }
}

TEST(VersionOptionTest, PrintsTheNameAndVersionAndExitsWithZero) {
  ScratchDirectory dir;
  ProgramRun run = RunProgram(ZonalBinary(), {"--version"}, dir.path());
  EXPECT_EQ(run.out, std::string("zonal ") + ZONAL_VERSION + "\r\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exitStatus, 0);
}

// --- Usage errors ---------------------------------------------------------------

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string err;  // the one line on standard error, without its CR LF
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, PrintsOneLineOnStandardErrorAndExitsWithTwo) {
  ScratchDirectory dir;
  dir.Write("m.txt", Example());
  ProgramRun run = RunProgram(ZonalBinary(), GetParam().arguments, dir.path());
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, GetParam().err + "\r\n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_FALSE(dir.Exists("MIRROR.GGP"));
}

INSTANTIATE_TEST_SUITE_P(
    Options, UsageErrorTest,
    ::testing::Values(
        UsageCase{"UnknownLongOption",
                  {"--frobnicate", "m.txt"},
                  "zonal: error: unknown option '--frobnicate' (see zonal --help)"},
        UsageCase{"UnknownShortOption",
                  {"m.txt", "-x"},
                  "zonal: error: unknown option '-x' (see zonal --help)"},
        // Without `--` a file name that begins with '-' reads as an option.
        UsageCase{"FileNameLikeAnOption",
                  {"-m.txt"},
                  "zonal: error: unknown option '-m.txt' (see zonal --help)"},
        UsageCase{"OutputDirWithoutItsValue",
                  {"m.txt", "--output-dir"},
                  "zonal: error: --output-dir: 1 required DIR missing (see zonal --help)"},
        UsageCase{"OutputDirThatDoesNotExist",
                  {"-o", "results", "m.txt"},
                  "zonal: error: --output-dir 'results': no such directory; create it first (see "
                  "zonal --help)"},
        UsageCase{"OutputDirThatIsAFile",
                  {"--output-dir=m.txt", "m.txt"},
                  "zonal: error: --output-dir 'm.txt': is not a directory (see zonal --help)"},
        UsageCase{"MoreThreadsThanThePoolTakes",
                  {"--threads=257", "m.txt"},
                  "zonal: error: --threads 257: not in 1 .. 256 (see zonal --help)"},
        UsageCase{"ThreadsThatAreNoNumber",
                  {"m.txt", "--threads", "many"},
                  "zonal: error: Could not convert: --threads = many (see zonal --help)"},
        UsageCase{"ThreadsWithoutTheirValue",
                  {"m.txt", "--threads"},
                  "zonal: error: --threads: 1 required N missing (see zonal --help)"}),
    [](const ::testing::TestParamInfo<UsageCase>& p) { return std::string(p.param.name); });

// --- Runs with options ----------------------------------------------------------

struct RunCase {
  const char* name;
  std::vector<std::string> arguments;  // run in a directory holding m.txt and out/
  bool intoOutDir;                     // the output files go to out/, else here
  bool batch;                          // runs without waiting: standard input stays open
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class OptionRunTest : public ::testing::TestWithParam<RunCase> {};

// Options change where the files go and whether the run waits, never what it
// prints or writes: the transcript and both files are those of the plain run.
TEST_P(OptionRunTest, PrintsAndWritesWhatThePlainRunDoes) {
  const Reference& plain = PlainRun();
  ASSERT_EQ(plain.run.exitStatus, 0);
  ScratchDirectory dir;
  dir.Write("m.txt", Example());
  dir.Write("-m.txt", Example());
  std::filesystem::create_directory(dir.path() / "out");
  // A batch run gets standard input open and empty, on which a wait would
  // hang; the others get it at its end, which ends their waits.
  RunningProgram zonal(ZonalBinary(), GetParam().arguments, dir.path());
  if (!GetParam().batch) zonal.CloseInput();
  ASSERT_EQ(zonal.WaitForExit(kRunEnds), 0) << zonal.out() << zonal.err();
  EXPECT_EQ(zonal.out(), plain.run.out);
  EXPECT_EQ(zonal.err(), "");
  const std::filesystem::path outputs = GetParam().intoOutDir ? dir.path() / "out" : dir.path();
  EXPECT_EQ(ReadFileBytes(outputs / "MIRROR.GGP"), plain.dir.Read("MIRROR.GGP"));
  EXPECT_EQ(ReadFileBytes(outputs / "MIRROR.PNG"), plain.dir.Read("MIRROR.PNG"));
  if (GetParam().intoOutDir) {
    EXPECT_FALSE(dir.Exists("MIRROR.GGP"));
    EXPECT_FALSE(dir.Exists("MIRROR.PNG"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionRunTest,
    ::testing::Values(RunCase{"Batch", {"--batch", "m.txt"}, false, true},
                      RunCase{"BatchShortAfterTheFile", {"m.txt", "-b"}, false, true},
                      RunCase{"OutputDir", {"--output-dir", "out", "m.txt"}, true, false},
                      RunCase{"OutputDirWithEquals", {"--output-dir=out", "m.txt"}, true, false},
                      RunCase{"OutputDirShortGlued", {"m.txt", "-oout"}, true, false},
                      RunCase{"BatchAndOutputDirBundled", {"-bo", "out", "m.txt"}, true, true},
                      RunCase{"OutputDirWithASlash", {"-b", "-o", "out/", "m.txt"}, true, true},
                      RunCase{"DashDashEndsTheOptions", {"-b", "--", "-m.txt"}, false, true},
                      // The thread count changes no byte of what a run prints or writes.
                      RunCase{"OneThread", {"--threads", "1", "m.txt"}, false, false},
                      RunCase{"ThreeThreads", {"-b", "--threads=3", "m.txt"}, false, true},
                      RunCase{"MoreThreadsThanSteps", {"m.txt", "--threads", "256"}, false, false}),
    [](const ::testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

TEST(OutputDirTest, AnEarlierFileInTheCurrentDirectoryIsLeftAlone) {
  ScratchDirectory dir;
  dir.Write("m.txt", Example());
  dir.Write("MIRROR.GGP", "keep me");
  std::filesystem::create_directory(dir.path() / "out");
  ProgramRun run = RunProgram(ZonalBinary(), {"-b", "-o", "out", "m.txt"}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(dir.Read("MIRROR.GGP"), "keep me");
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "MIRROR.GGP"), PlainRun().dir.Read("MIRROR.GGP"));
}

// --- The waits at a terminal -----------------------------------------------------

// Waits until `text` shows in what the program has written (or it ends, or
// the time is up); true if it showed.
bool WaitForOutput(RunningProgram& zonal, const std::string& text, bool onStandardError) {
  const auto end = std::chrono::steady_clock::now() + kRunEnds;
  for (;;) {
    const bool running = zonal.Running();
    const std::string& seen = onStandardError ? zonal.err() : zonal.out();
    if (seen.find(text) != std::string::npos) return true;
    if (!running || std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
}

// Without a display, a person at a terminal is asked for the second Enter on
// standard error once the saved-as line is out; standard output is the plain
// run's, byte for byte.
TEST(TerminalWaitTest, TheSecondWaitWithoutADisplayHasAPromptOnStandardError) {
  ScratchDirectory dir;
  dir.Write("m.txt", Example());
  RunningProgram zonal(ZonalBinary(), {"m.txt"}, dir.path(), {}, true);
  ASSERT_TRUE(WaitForOutput(zonal, kFirstPrompt, false)) << zonal.out() << zonal.err();
  EXPECT_EQ(zonal.err(), "") << "the first prompt is the summary's own";
  ASSERT_TRUE(zonal.WriteInput("\n"));
  ASSERT_TRUE(WaitForOutput(zonal, kSecondPrompt, true)) << zonal.out() << zonal.err();
  EXPECT_EQ(zonal.err(), kSecondPrompt);
  const std::string out = zonal.out();
  EXPECT_EQ(out.substr(out.size() - std::string(kNoWindowLine).size()), kNoWindowLine);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(zonal.Running()) << "the run did not wait for the second Enter";
  ASSERT_TRUE(zonal.WriteInput("\n"));
  ASSERT_EQ(zonal.WaitForExit(kRunEnds), 0);
  EXPECT_EQ(zonal.out(), PlainRun().run.out);
  EXPECT_EQ(zonal.err(), kSecondPrompt);
}

// --batch at a terminal: nothing is asked for and nothing waited for.
TEST(TerminalWaitTest, ABatchRunAtATerminalNeitherPromptsNorWaits) {
  ScratchDirectory dir;
  dir.Write("m.txt", Example());
  RunningProgram zonal(ZonalBinary(), {"--batch", "m.txt"}, dir.path(), {}, true);
  ASSERT_EQ(zonal.WaitForExit(kRunEnds), 0) << zonal.out() << zonal.err();
  EXPECT_EQ(zonal.out(), PlainRun().run.out);
  EXPECT_EQ(zonal.err(), "");
}

}  // namespace

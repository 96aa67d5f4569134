// Output files that take their name only when complete: what the directory
// holds before and after the commit, what stands at the final name, and the
// cleanup on runtime errors and signals.
#include "runtime/safe_output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/deferred_close.h"
#include "support/run_program.h"
#include "support/runtime_failure.h"

namespace {

namespace fs = std::filesystem;

const std::string kEarlier = "earlier file\r\n";
const std::string kNew = "the new file, longer than the earlier one\r\n";

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The one file of dir whose name is not `known`; "" if there is none or more.
std::string TheOtherFile(const fs::path& dir, const std::set<std::string>& known) {
  std::string other;
  int count = 0;
  for (const std::string& name : FilesIn(dir)) {
    if (known.count(name) == 0) {
      other = name;
      ++count;
    }
  }
  return count == 1 ? other : "";
}

// A process ended by SIGQUIT would otherwise leave a core file.
void NoCoreFiles() {
  const rlimit none = {0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

TEST(SafeOutputFileTest, TheFinalNameKeepsTheEarlierFileUntilTheCommit) {
  ScratchDirectory dir;
  dir.Write("MIRROR.GGP", kEarlier);
  SafeOutputFile file((dir.path() / "MIRROR.GGP").string());
  file.Write(kNew.data(), kNew.size());
  EXPECT_EQ(dir.Read("MIRROR.GGP"), kEarlier);
  const std::string temporary = TheOtherFile(dir.path(), {"MIRROR.GGP"});
  EXPECT_TRUE(IsTemporaryNameOf(temporary, "MIRROR.GGP")) << temporary;
  EXPECT_EQ(dir.Read(temporary), kNew);
  file.Commit();
  EXPECT_EQ(dir.Read("MIRROR.GGP"), kNew);
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"MIRROR.GGP"});
  file.Commit();  // a second commit changes nothing
  EXPECT_EQ(dir.Read("MIRROR.GGP"), kNew);
}

// How many of this process's descriptors lead to the file (device, inode).
int DescriptorsOf(dev_t device, ino_t inode) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    struct stat held;
    if (::stat(entry.path().c_str(), &held) == 0 && held.st_dev == device && held.st_ino == inode) {
      ++count;
    }
  }
  return count;
}

TEST(SafeOutputFileTest, TheReplacedFileIsHeldThroughTheRenameAndThenLetGo) {
  // The earlier file is held open so that the rename does not remove it on
  // the spot; once the deferred closes are done, nothing holds it any more.
  ScratchDirectory dir;
  dir.Write("MIRROR.GGP", kEarlier);
  struct stat earlier;
  ASSERT_EQ(::stat((dir.path() / "MIRROR.GGP").c_str(), &earlier), 0);
  for (int round = 0; round < 2; ++round) {
    SafeOutputFile file((dir.path() / "MIRROR.GGP").string());
    file.Write(kNew.data(), kNew.size());
    file.Commit();
  }
  FinishDeferredCloses();
  EXPECT_EQ(dir.Read("MIRROR.GGP"), kNew);
  EXPECT_EQ(DescriptorsOf(earlier.st_dev, earlier.st_ino), 0);
  struct stat now;
  ASSERT_EQ(::stat((dir.path() / "MIRROR.GGP").c_str(), &now), 0);
  EXPECT_EQ(DescriptorsOf(now.st_dev, now.st_ino), 0);
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"MIRROR.GGP"});
}

TEST(SafeOutputFileTest, AFileThatGoesUncommittedLeavesNothingBehind) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an earlier file" : "no earlier file");
    ScratchDirectory dir;
    if (earlier) dir.Write("MIRROR.PNG", kEarlier);
    {
      SafeOutputFile file((dir.path() / "MIRROR.PNG").string());
      file.Write(kNew.data(), kNew.size());
    }
    if (earlier) {
      EXPECT_EQ(dir.Read("MIRROR.PNG"), kEarlier);
      EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"MIRROR.PNG"});
    } else {
      EXPECT_TRUE(FilesIn(dir.path()).empty());
    }
  }
}

// The temporary file lies beside the final name, wherever that is, so that
// the rename never crosses file systems.
TEST(SafeOutputFileTest, TheTemporaryFileIsInTheDirectoryOfTheFinalName) {
  ScratchDirectory dir;
  fs::create_directory(dir.path() / "out");
  SafeOutputFile file((dir.path() / "out" / "report.json").string());
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"out"});
  EXPECT_EQ(TheOtherFile(dir.path() / "out", {}).substr(0, 13), ".report.json.");
  file.Commit();
  EXPECT_EQ(FilesIn(dir.path() / "out"), std::set<std::string>{"report.json"});
}

TEST(SafeOutputFileTest, ABareNameIsInTheCurrentDirectory) {
  ScratchDirectory dir;
  const fs::path here = fs::current_path();
  fs::current_path(dir.path());
  {
    SafeOutputFile file("MIRROR.GGP");
    file.Write(kNew.data(), kNew.size());
    file.Commit();
  }
  fs::current_path(here);
  EXPECT_EQ(dir.Read("MIRROR.GGP"), kNew);
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"MIRROR.GGP"});
}

TEST(SafeOutputFileTest, TheNewFileHasTheModeOfAPlainCreate) {
  for (mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
    SCOPED_TRACE(mask);
    ScratchDirectory dir;
    const mode_t saved = ::umask(mask);
    {
      SafeOutputFile file((dir.path() / "MIRROR.GGP").string());
      file.Commit();
    }
    ::umask(saved);
    struct stat info;
    ASSERT_EQ(::stat((dir.path() / "MIRROR.GGP").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
  }
}

// A name at the limit of the file system still works: the temporary name is
// cut to fit.
TEST(SafeOutputFileTest, ANameOfTheLongestLengthStillWorks) {
  ScratchDirectory dir;
  const std::string name(NAME_MAX, 'n');
  SafeOutputFile file((dir.path() / name).string());
  file.Write(kNew.data(), kNew.size());
  file.Commit();
  EXPECT_EQ(dir.Read(name), kNew);
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{name});
}

// What may stand at the final name: each is replaced by the rename, and no
// file it leads to is opened, written or created.
struct InPlaceCase {
  const char* name;
  void (*make)(const ScratchDirectory& dir, const fs::path& at);
  void (*check)(const ScratchDirectory& dir);  // what must be left around it
};

void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

class WhatStandsAtTheNameTest : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(WhatStandsAtTheNameTest, IsReplacedAndNeverWrittenThrough) {
  ScratchDirectory dir;
  const fs::path at = dir.path() / "MIRROR.GGP";
  GetParam().make(dir, at);
  SafeOutputFile file(at.string());
  file.Write(kNew.data(), kNew.size());
  file.Commit();
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
  EXPECT_EQ(dir.Read("MIRROR.GGP"), kNew);
  GetParam().check(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WhatStandsAtTheNameTest,
    ::testing::Values(
        InPlaceCase{"LinkToAFile",
                    [](const ScratchDirectory& dir, const fs::path& at) {
                      dir.Write("victim", kEarlier);
                      fs::create_symlink(dir.path() / "victim", at);
                    },
                    [](const ScratchDirectory& dir) { EXPECT_EQ(dir.Read("victim"), kEarlier); }},
        InPlaceCase{"DanglingLink",
                    [](const ScratchDirectory& dir, const fs::path& at) {
                      fs::create_symlink(dir.path() / "target", at);
                    },
                    [](const ScratchDirectory& dir) { EXPECT_FALSE(dir.Exists("target")); }},
        InPlaceCase{"LinkIntoAMissingDirectory",
                    [](const ScratchDirectory& dir, const fs::path& at) {
                      fs::create_symlink(dir.path() / "gone" / "target", at);
                    },
                    [](const ScratchDirectory& dir) { EXPECT_FALSE(dir.Exists("gone")); }}),
    [](const ::testing::TestParamInfo<InPlaceCase>& p) { return std::string(p.param.name); });

TEST(SafeOutputFileTest, RemovePendingOutputsTakesAwayEveryTemporaryFile) {
  ScratchDirectory dir;
  dir.Write("MIRROR.GGP", kEarlier);
  SafeOutputFile plot((dir.path() / "MIRROR.GGP").string());
  SafeOutputFile picture((dir.path() / "MIRROR.PNG").string());
  EXPECT_EQ(FilesIn(dir.path()).size(), 3u);
  RemovePendingOutputs();
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"MIRROR.GGP"});
  EXPECT_EQ(dir.Read("MIRROR.GGP"), kEarlier);
}

TEST(SafeOutputFileTest, ADirectoryAtTheNameIsARuntimeErrorAtOnce) {
  ScratchDirectory dir;
  fs::create_directory(dir.path() / "MIRROR.GGP");
  const std::string path = (dir.path() / "MIRROR.GGP").string();
  std::optional<RuntimeFailure> failure = CaughtRuntimeFailure([&] { SafeOutputFile file(path); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), EISDIR);
  EXPECT_EQ(failure->text(), "creating " + path + ": Is a directory");
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"MIRROR.GGP"});
}

TEST(SafeOutputFileTest, ADirectoryThatCannotBeWrittenIsARuntimeError) {
  const std::string path = "/nonexistent-directory/MIRROR.GGP";
  std::optional<RuntimeFailure> failure = CaughtRuntimeFailure([&] { SafeOutputFile file(path); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), ENOENT);
  EXPECT_EQ(failure->text(), "creating " + path + ": No such file or directory");
}

TEST(SafeOutputFileTest, MoreFilesPendingThanTheTableHoldsIsARuntimeError) {
  ScratchDirectory dir;
  std::optional<RuntimeFailure> failure = CaughtRuntimeFailure([&] {
    std::vector<SafeOutputFile> files;
    for (int i = 0; i <= kMaxPendingOutputs; ++i) {
      files.emplace_back((dir.path() / "f").string() + std::to_string(i));
    }
  });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), EMFILE);
  EXPECT_EQ(failure->text().substr(0, 9), "creating ");
  EXPECT_TRUE(FilesIn(dir.path()).empty()) << "the pending files went with their objects";
}

using SafeOutputFileDeathTest = ::testing::Test;

// A file past the file-size limit: the write fails with EFBIG (the signal
// that would otherwise end the process is ignored, as the program does), and
// the runtime error leaves the earlier file and no temporary one.
TEST_F(SafeOutputFileDeathTest, AWriteErrorKeepsTheEarlierFileAndRemovesTheTemporaryOne) {
  // Room for the runtime error line, which the death test collects in a file.
  constexpr unsigned long long kLimit = 400;
  const std::string longer(2 * kLimit, 'x');
  ScratchDirectory dir;
  dir.Write("MIRROR.GGP", kEarlier);
  const std::string path = (dir.path() / "MIRROR.GGP").string();
  EXPECT_EXIT(ExitAsTheProgramWould([&] {
                LimitOwnFileSize(kLimit);
                SafeOutputFile file(path);
                file.Write(longer.data(), longer.size());
              }),
              ::testing::ExitedWithCode(EFBIG),
              "Runtime error 27: writing .*MIRROR.GGP: File too large");
  EXPECT_EQ(dir.Read("MIRROR.GGP"), kEarlier);
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"MIRROR.GGP"});
}

// Each signal that ends a run removes the temporary files and ends the
// process by the same signal; a signal ignored from the start stays ignored.
TEST_F(SafeOutputFileDeathTest, TerminatingSignalsRemoveTheTemporaryFilesAndEndTheProcess) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(::strsignal(signal));
    ScratchDirectory dir;
    dir.Write("MIRROR.GGP", kEarlier);
    const std::string path = (dir.path() / "MIRROR.GGP").string();
    EXPECT_EXIT(
        {
          NoCoreFiles();
          InstallPendingOutputCleanup();
          SafeOutputFile file(path);
          file.Write(kNew.data(), kNew.size());
          ::raise(signal);
        },
        ::testing::KilledBySignal(signal), "");
    EXPECT_EQ(dir.Read("MIRROR.GGP"), kEarlier);
    EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"MIRROR.GGP"});
  }
}

// A signal sent to the process while the thread that creates a file holds it
// back is handed by the kernel to another thread, whose handler runs while
// the file comes into being: it must still be found and removed. The main
// thread creates and drops files without pause, so most signals come in the
// middle of a creation.
TEST_F(SafeOutputFileDeathTest, ASignalHandledOnAnotherThreadRemovesAFileBeingCreated) {
  constexpr int kTrials = 20;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    ScratchDirectory dir;
    const std::string path = (dir.path() / "MIRROR.GGP").string();
    const auto delay = std::chrono::microseconds(200 + 100 * trial);
    EXPECT_EXIT(
        {
          InstallPendingOutputCleanup();
          std::thread other([delay] {
            std::this_thread::sleep_for(delay);
            ::kill(::getpid(), SIGTERM);
            for (;;) ::pause();
          });
          for (;;) SafeOutputFile file(path);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{});
  }
}

TEST_F(SafeOutputFileDeathTest, ASignalIgnoredFromTheStartStaysIgnored) {
  ScratchDirectory dir;
  const std::string path = (dir.path() / "MIRROR.GGP").string();
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        InstallPendingOutputCleanup();
        SafeOutputFile file(path);
        ::raise(SIGHUP);
        file.Commit();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"MIRROR.GGP"});
}

// --- A name that is not a file of ours: written into, never replaced --------

// What a reader of the FIFO at path receives, read on a thread of its own
// while the writer runs.
class FifoReader {
 public:
  explicit FifoReader(const fs::path& path)
      : thread_([this, path] { received_ = ReadFileBytes(path); }) {}
  std::string Received() {
    thread_.join();
    return received_;
  }

 private:
  std::string received_;
  std::thread thread_;
};

TEST(WrittenIntoTest, AFifosReaderGetsTheBytesAndTheFifoStays) {
  ScratchDirectory dir;
  const fs::path at = dir.path() / "r.json";
  ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
  FifoReader reader(at);
  SafeOutputFile file(at.string());
  file.Write(kNew.data(), kNew.size());
  file.Commit();
  EXPECT_EQ(reader.Received(), kNew);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(at)));
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"r.json"});
}

TEST(WrittenIntoTest, ALinkToADeviceStaysALinkToTheDevice) {
  ScratchDirectory dir;
  const fs::path at = dir.path() / "MIRROR.GGP";
  fs::create_symlink("/dev/null", at);
  SafeOutputFile file(at.string());
  file.Write(kNew.data(), kNew.size());
  file.Commit();
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at)));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"MIRROR.GGP"});
}

// A device of the scratch directory's own (the null device's numbers), where
// the test may make one (as root, on a file system that allows devices).
TEST(WrittenIntoTest, ACharacterDeviceStaysADevice) {
  ScratchDirectory dir;
  const fs::path at = dir.path() / "MIRROR.PNG";
  if (::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no character device can be made here: " << std::strerror(errno);
  }
  SafeOutputFile file(at.string());
  file.Write(kNew.data(), kNew.size());
  file.Commit();
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(at)));
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"MIRROR.PNG"});
}

TEST(WrittenIntoTest, AFullDeviceIsARuntimeErrorAtTheCommit) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  SafeOutputFile file("/dev/full");
  file.Write(kNew.data(), kNew.size());
  std::optional<RuntimeFailure> failure = CaughtRuntimeFailure([&] { file.Commit(); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), ENOSPC);
  EXPECT_EQ(failure->text(), "writing /dev/full: No space left on device");
}

// --- The outputs of a run as one set ------------------------------------------

void WriteAndCommit(const fs::path& path) {
  SafeOutputFile file(path.string());
  file.Write(kNew.data(), kNew.size());
  file.Commit();
}

TEST(HeldOutputsTest, NoNameIsReplacedBeforeTheLastOutputIsComplete) {
  ScratchDirectory dir;
  for (const char* name : {"a", "b", "c"}) dir.Write(name, kEarlier);
  HoldOutputs(3);
  WriteAndCommit(dir.path() / "a");
  WriteAndCommit(dir.path() / "b");
  EXPECT_EQ(dir.Read("a"), kEarlier);
  EXPECT_EQ(dir.Read("b"), kEarlier);
  EXPECT_EQ(FilesIn(dir.path()).size(), 5u);  // two temporary files wait
  WriteAndCommit(dir.path() / "c");
  for (const char* name : {"a", "b", "c"}) EXPECT_EQ(dir.Read(name), kNew) << name;
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"a", "b", "c"}));
  // The set is done: the next output goes to its name at once.
  WriteAndCommit(dir.path() / "d");
  EXPECT_EQ(dir.Read("d"), kNew);
}

TEST(HeldOutputsTest, ASetLeftIncompleteLeavesEveryEarlierFile) {
  ScratchDirectory dir;
  for (const char* name : {"a", "b"}) dir.Write(name, kEarlier);
  {
    HoldOutputs(3);
    WriteAndCommit(dir.path() / "a");
    WriteAndCommit(dir.path() / "b");
    DiscardHeldOutputs();
  }
  EXPECT_EQ(dir.Read("a"), kEarlier);
  EXPECT_EQ(dir.Read("b"), kEarlier);
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{"a", "b"}));
}

TEST(HeldOutputsTest, ARuntimeErrorRemovesTheHeldTemporaryFiles) {
  ScratchDirectory dir;
  dir.Write("a", kEarlier);
  HoldOutputs(2);
  WriteAndCommit(dir.path() / "a");
  RemovePendingOutputs();
  DiscardHeldOutputs();
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"a"});
  EXPECT_EQ(dir.Read("a"), kEarlier);
}

TEST(HeldOutputsTest, AWrittenIntoOutputWaitsForTheSetToo) {
  ScratchDirectory dir;
  const fs::path fifo = dir.path() / "r.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  dir.Write("a", kEarlier);
  HoldOutputs(2);
  WriteAndCommit(fifo);  // held: nothing opens the FIFO yet
  FifoReader reader(fifo);
  WriteAndCommit(dir.path() / "a");
  EXPECT_EQ(reader.Received(), kNew);
  EXPECT_EQ(dir.Read("a"), kNew);
}

}  // namespace

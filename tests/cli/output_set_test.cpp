// The outputs of a run as one set: every name checked before the work starts
// (never the input, never another output, never a directory that is not
// there), a device or FIFO written into as a shell's redirection would, "-"
// as standard output for each text export, and the options that would
// otherwise write nothing or the wrong thing refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 2;
const std::string kEarlier = "earlier file\r\n";

std::string ExampleText(const std::string& name) {
  return ReadFileBytes(std::string(ZONAL_SOURCE_DIR) + "/examples/" + name);
}

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    names.insert(entry.path().lexically_relative(dir).string());
  }
  return names;
}

// --- Names that would lose data, or that cannot be written --------------------

// A run refused: its arguments and the one line it gets on standard error.
struct Refused {
  const char* name;
  std::vector<std::string> arguments;  // for a collision: before the measurement file m.txt
  std::string line;                    // on standard error, without its line end
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

std::string NameOf(const ::testing::TestParamInfo<Refused>& p) { return p.param.name; }

class CollisionTest : public ::testing::TestWithParam<Refused> {};

// The run ends at once, before any reading is echoed, with exit status 1 and
// one line naming both; every file stays as it was and none is added.
TEST_P(CollisionTest, EndsTheRunBeforeAnyWorkAndLeavesEveryFile) {
  ScratchDirectory dir;
  dir.Write("m.txt", ExampleText("foucault-8inch.txt"));
  for (const char* name : {"MIRROR.GGP", "MIRROR.PNG", "r.html", "c.csv"})
    dir.Write(name, kEarlier);
  fs::create_directory(dir.path() / "out");
  fs::create_hard_link(dir.path() / "m.txt", dir.path() / "second-name.txt");
  const std::set<std::string> before = FilesIn(dir.path());
  std::vector<std::string> arguments = {"--batch"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  arguments.push_back("m.txt");
  const ProgramRun run = RunProgram(ZonalBinary(), arguments, dir.path());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zonal: error: " + GetParam().line + "; nothing was written\r\n");
  EXPECT_EQ(FilesIn(dir.path()), before);
  EXPECT_EQ(dir.Read("m.txt"), ExampleText("foucault-8inch.txt"));
  for (const char* name : {"MIRROR.GGP", "MIRROR.PNG", "r.html", "c.csv"}) {
    EXPECT_EQ(dir.Read(name), kEarlier) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, CollisionTest,
    ::testing::Values(
        Refused{"ReportOverTheInput",
                {"--report", "m.txt"},
                "--report m.txt: the same file as the measurement file m.txt"},
        Refused{"InputByAnotherSpelling",
                {"--json", "./out/../m.txt"},
                "--json ./out/../m.txt: the same file as the measurement file m.txt"},
        Refused{"InputByASecondName",
                {"--csv", "second-name.txt"},
                "--csv second-name.txt: the same file as the measurement file m.txt"},
        Refused{"ExportOverThePlotFile",
                {"--wft", "MIRROR.GGP"},
                "--wft MIRROR.GGP: the same file as the plot file MIRROR.GGP"},
        Refused{"ExportOverThePicture",
                {"--report", "./MIRROR.PNG"},
                "--report ./MIRROR.PNG: the same file as the picture MIRROR.PNG"},
        Refused{"TwoExportsOnOneName",
                {"--report", "r.html", "--csv", "r.html"},
                "--csv r.html: the same file as --report r.html"},
        Refused{"TwoNewExportsOnOneName",
                {"--json", "new.json", "--wft", "out/../new.json"},
                "--wft out/../new.json: the same file as --json new.json"},
        Refused{"ExportInAnOutputDirectoryOverTheInput",
                {"-o", "out", "--json", "../m.txt"},
                "--json out/../m.txt: the same file as the measurement file m.txt"},
        Refused{"MissingDirectoryAmongOtherExports",
                {"--report", "r.html", "--json", "nodir/j.json", "--csv", "c.csv"},
                "--json nodir/j.json: no such directory nodir"},
        Refused{"DirectoryAsAnExport", {"--report", "out"}, "--report out: is a directory"}),
    NameOf);

TEST(OutputSetTest, AMissingExportDirectoryCostsNoTrials) {
  ScratchDirectory dir;
  dir.Write("m.toml", ExampleText("foucault-8inch-passes.toml"));
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun run =
      RunProgram(ZonalBinary(),
                 {"--batch", "--trials", "100000", "--json", "nodir/j.json", "m.toml"}, dir.path());
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err,
            "zonal: error: --json nodir/j.json: no such directory nodir; nothing was "
            "written\r\n");
  // 100000 trials take minutes; the check takes no time beside the start.
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"m.toml"});
}

// --- Devices and FIFOs: written into, never replaced ----------------------------

TEST(OutputSetTest, AFifosReaderReceivesTheJsonDocument) {
  ScratchDirectory dir;
  dir.Write("m.txt", ExampleText("foucault-8inch.txt"));
  const fs::path fifo = dir.path() / "j.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::string received;
  std::thread reader([&] { received = ReadFileBytes(fifo); });
  const ProgramRun run =
      RunProgram(ZonalBinary(), {"--batch", "--json", "j.json", "m.txt"}, dir.path());
  reader.join();
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  const nlohmann::json doc = nlohmann::json::parse(received);
  EXPECT_EQ(doc.at("input").at("file"), "m.txt");
}

// A character device of the test's own (the null device's numbers) in the
// scratch directory, and a link to the system's, as /dev/stdout is a link.
TEST(OutputSetTest, ADeviceAndALinkToOneStayWhatTheyAre) {
  ScratchDirectory dir;
  dir.Write("m.txt", ExampleText("foucault-8inch.txt"));
  const fs::path device = dir.path() / "null";
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no character device can be made here: " << std::strerror(errno);
  }
  fs::create_symlink("/dev/null", dir.path() / "link");
  const ProgramRun run = RunProgram(
      ZonalBinary(), {"--batch", "--report", "null", "--csv", "link", "m.txt"}, dir.path());
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device)));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "link")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(FilesIn(dir.path()),
            (std::set<std::string>{"m.txt", "null", "link", "MIRROR.GGP", "MIRROR.PNG"}));
}

TEST(OutputSetTest, TheSystemsNullDeviceTakesAnExport) {
  ScratchDirectory dir;
  dir.Write("m.txt", ExampleText("foucault-8inch.txt"));
  const ProgramRun run =
      RunProgram(ZonalBinary(), {"--batch", "--json", "/dev/null", "m.txt"}, dir.path());
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// /dev/stdout, a link the system keeps, is written into: after the
// transcript, on the same standard output, and the link stays.
TEST(OutputSetTest, DevStdoutGetsTheExportAfterTheTranscript) {
  if (!fs::is_symlink(fs::symlink_status("/dev/stdout"))) GTEST_SKIP() << "no /dev/stdout link";
  ScratchDirectory dir;
  dir.Write("m.txt", ExampleText("foucault-8inch.txt"));
  const ProgramRun plain = RunProgram(ZonalBinary(), {"--batch", "m.txt"}, dir.path());
  const ProgramRun run =
      RunProgram(ZonalBinary(), {"--batch", "--csv", "/dev/stdout", "m.txt"}, dir.path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_EQ(run.out.rfind(plain.out, 0), 0u);
  EXPECT_EQ(run.out.substr(plain.out.size())
                .rfind("radius_mm,height_mm,deviation_nm,quoted_deviation_nm\r\n", 0),
            0u);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("/dev/stdout")));
}

// A device that cannot take the bytes fails the set before any file of it
// replaces its name.
TEST(OutputSetTest, AFullDeviceLeavesEveryEarlierFile) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDirectory dir;
  dir.Write("m.txt", ExampleText("foucault-8inch.txt"));
  for (const char* name : {"MIRROR.GGP", "MIRROR.PNG", "r.html"}) dir.Write(name, kEarlier);
  const ProgramRun run = RunProgram(
      ZonalBinary(), {"--batch", "--report", "r.html", "--json", "/dev/full", "m.txt"}, dir.path());
  EXPECT_EQ(run.exitStatus, 28);
  EXPECT_NE(run.out.find("Runtime error 28: writing /dev/full: No space left on device\r\n"),
            std::string::npos)
      << run.out;
  for (const char* name : {"MIRROR.GGP", "MIRROR.PNG", "r.html"}) {
    EXPECT_EQ(dir.Read(name), kEarlier) << name;
  }
  EXPECT_EQ(FilesIn(dir.path()),
            (std::set<std::string>{"m.txt", "MIRROR.GGP", "MIRROR.PNG", "r.html"}));
}

// --- "-": standard output, for each text export -------------------------------

struct ToStandardOutput {
  const char* option;
  const char* file;  // the same export written to a file, for comparison
  bool sameBytes;    // false where the export names its own file (the report)
};

class StandardOutputTest : public ::testing::TestWithParam<ToStandardOutput> {};

TEST_P(StandardOutputTest, HoldsTheExportAloneAndTheTranscriptGoesToStandardError) {
  ScratchDirectory dir;
  dir.Write("m.txt", ExampleText("foucault-8inch.txt"));
  const std::vector<std::string> environment = {"SOURCE_DATE_EPOCH=0"};
  const ProgramRun toFile =
      RunProgram(ZonalBinary(), {"--batch", GetParam().option, GetParam().file, "m.txt"},
                 dir.path(), "", environment);
  ASSERT_EQ(toFile.exitStatus, 0) << toFile.err;
  const ProgramRun run = RunProgram(ZonalBinary(), {"--batch", GetParam().option, "-", "m.txt"},
                                    dir.path(), "", environment);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, toFile.out);
  if (GetParam().sameBytes) {
    EXPECT_EQ(run.out, dir.Read(GetParam().file));
  } else {
    EXPECT_EQ(run.out.size() > 1000 && run.out.rfind("<!DOCTYPE html>", 0) == 0, true);
  }
  EXPECT_FALSE(dir.Exists("-"));
}

INSTANTIATE_TEST_SUITE_P(Exports, StandardOutputTest,
                         ::testing::Values(ToStandardOutput{"--json", "j.json", true},
                                           ToStandardOutput{"--csv", "c.csv", true},
                                           ToStandardOutput{"--wft", "w.wft", true},
                                           ToStandardOutput{"--report", "r.html", true}),
                         [](const ::testing::TestParamInfo<ToStandardOutput>& p) {
                           return std::string(p.param.option + 2);
                         });

// --- Options that would write nothing, or not what they say -------------------

class RefusedOptionsTest : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedOptionsTest, IsAUsageErrorThatWritesNothing) {
  ScratchDirectory dir;
  dir.Write("m.toml", ExampleText("foucault-fixed.toml"));
  const ProgramRun run = RunProgram(ZonalBinary(), GetParam().arguments, dir.path());
  EXPECT_EQ(run.exitStatus, kUsageError);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zonal: error: " + GetParam().line + " (see zonal --help)\r\n");
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"m.toml"});
}

INSTANTIATE_TEST_SUITE_P(
    Options, RefusedOptionsTest,
    ::testing::Values(
        Refused{"EmptyReportName",
                {"--batch", "--report", "", "m.toml"},
                "--report '': an empty file name; give a name, or - for standard output"},
        Refused{"EmptyWavefrontName",
                {"--batch", "--wft", "", "m.toml"},
                "--wft '': an empty file name; give a name, or - for standard output"},
        Refused{"TwoExportsOnStandardOutput",
                {"--batch", "--json", "-", "--csv", "-", "m.toml"},
                "--json - and --csv -: standard output takes one export"},
        Refused{"ClassicWithAReport",
                {"--classic", "--report", "r.html", "m.toml"},
                "--classic prints the sheet and runs nothing; --report asks for a run"},
        Refused{"ClassicWithJsonOnStandardOutput",
                {"--classic", "--json", "-", "m.toml"},
                "--classic prints the sheet and runs nothing; --json asks for a run"},
        Refused{"ClassicWithTrials",
                {"--classic", "--trials", "10", "m.toml"},
                "--classic prints the sheet and runs nothing; --trials asks for a run"},
        Refused{"MaskWithAReport",
                {"--mask", "--report", "r.html", "m.toml"},
                "--mask designs the mask and runs nothing; --report asks for a run"}),
    NameOf);

}  // namespace

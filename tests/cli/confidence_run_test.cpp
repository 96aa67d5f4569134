// The confidence statement of whole runs: the block after the final summary,
// the same for any number of threads, the options that ask for it and their
// usage errors, and a classic run that stays as it was without them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

// Runs the built program in batch mode on shipped example files and compares its console text with
// expected text, with other runs and with its own JSON. RunExample starts one run in a scratch
// directory. PlainRun keeps a single run without options as the reference, and After strips that
// reference from a longer transcript so that a test sees just what the options added. The sheet
// and JSON tests start their own runs, because they need another file name or an output file. The
// usage table at the end expects bad option values to be refused before anything reaches standard
// output.
constexpr const char* kExample = "foucault-8inch.txt";
constexpr const char* kHeading = "How sure: ";

std::string Example() {
  return ReadFileBytes(std::filesystem::path(ZONAL_SOURCE_DIR) / "examples" / kExample);
}

// The options go between -b and the file name. The scratch directory is local to the call, so a
// caller gets the captured output and exit status; a test that reads a written file must keep its
// own directory, as the JSON test does.
ProgramRun RunExample(const std::vector<std::string>& options) {
  ScratchDirectory dir;
  dir.Write("m.txt", Example());
  std::vector<std::string> arguments = {"-b"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back("m.txt");
  return RunProgram(ZonalBinary(), arguments, dir.path());
}

// The static local starts the program on the first call and returns the same result afterwards, so
// tests in one process share one reference run and must not depend on which of them comes first.
const ProgramRun& PlainRun() {
  static const ProgramRun run = RunExample({});
  return run;
}

// What a run printed after the plain run's transcript, which it must begin
// with unchanged.
std::string After(const ProgramRun& run) {
  // The check does not stop the test, so the function still has to return something when the run
  // printed less than the reference. The size test then gives an empty string, where substr past
  // the end would throw.
  const std::string& plain = PlainRun().out;
  EXPECT_EQ(run.out.substr(0, plain.size()), plain) << "the classic transcript changed";
  return run.out.size() > plain.size() ? run.out.substr(plain.size()) : "";
}

TEST(ConfidenceRunTest, ARepeatabilityGivesTheBlockAfterTheFinalSummary) {
  // This must hold first: an empty reference from a failed run would be a prefix of any output,
  // and the check in After would prove nothing.
  ASSERT_EQ(PlainRun().exitStatus, 0);
  const ProgramRun run = RunExample({"--repeatability", "0.02"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  const std::string block = After(run);
  // rfind with position 0 can match at the start alone, so a result of 0 means the block begins
  // with this text. Neither --trials nor --seed is given, so 2000 and 1 are the defaults.
  EXPECT_EQ(
      block.rfind("\r\nHow sure: 2000 trials on the scatter of the readings (seed 1, 0 failed)\r\n"
                  "Axial readings: sigma 0.0200 mm, the stated repeatability\r\n",
                  0),
      0u)
      << block;
  for (const char* row : {"Focal length, mm", "Vertex radius, mm", "Conic constant",
                          "P-V surface, nm", "P-V wavefront, waves", "RMS surface, nm",
                          "RMS wavefront, waves", "Strehl ratio", "Noise floor: "}) {
    // The line end in front makes each label count only at the start of a line.
    EXPECT_NE(block.find(std::string("\r\n") + row), std::string::npos) << row << " in\n" << block;
  }
  // Four zones of a mirror whose error is a few nm: noise of 0.02 mm swamps it.
  EXPECT_NE(block.find("\r\nCannot be told from noise: "), std::string::npos) << block;
}

TEST(ConfidenceRunTest, PrintsTheSameForOneTwoAndEveryThread) {
  const ProgramRun all = RunExample({"--repeatability", "0.02", "--trials", "300"});
  // Without this check the comparisons below would also pass if no run printed a block.
  ASSERT_NE(all.out.find(kHeading), std::string::npos);
  for (const char* threads : {"1", "2", "3"}) {
    const ProgramRun run =
        RunExample({"--repeatability", "0.02", "--trials", "300", "--threads", threads});
    EXPECT_EQ(run.out, all.out) << threads << " threads";
  }
}

TEST(ConfidenceRunTest, AnotherSeedDrawsOtherTrials) {
  const ProgramRun one = RunExample({"--repeatability", "0.02", "--trials", "300"});
  const ProgramRun seven =
      RunExample({"--repeatability", "0.02", "--trials", "300", "--seed", "7"});
  EXPECT_NE(After(seven).find("(seed 7, 0 failed)"), std::string::npos);
  EXPECT_NE(After(one), After(seven));
}

TEST(ConfidenceRunTest, NoTrialsOrNoScatterPrintNoBlock) {
  // --trials 0 turns it off whatever else is given; a request without a
  // scatter to judge says so in one line.
  EXPECT_EQ(RunExample({"--trials", "0", "--repeatability", "0.02"}).out, PlainRun().out);
  // The comparison is with the whole remainder, so nothing may follow the one line.
  EXPECT_EQ(After(RunExample({"--trials", "50"})),
            "\r\nNo confidence statement: one reading set and no repeatability given.\r\n");
  // --threads alone is not a request for a statement: no block and no explanatory line, unlike
  // --trials 50 above.
  EXPECT_EQ(RunExample({"--threads", "2"}).out, PlainRun().out);
}

// A sheet of three passes: the block follows the lines of the sets reduced
// alone, and is the same for any number of threads.
TEST(ConfidenceRunTest, ASheetOfSeveralSetsPrintsTheBlockTheSameForAnyThreads) {
  const std::string name = "foucault-8inch-passes.toml";
  const std::string sheet =
      ReadFileBytes(std::filesystem::path(ZONAL_SOURCE_DIR) / "examples" / name);
  // RunExample does not fit here, since it names its file m.txt and a sheet is recognised by its
  // .toml name. The arguments are taken by value because the lambda adds to them.
  auto run = [&](std::vector<std::string> arguments) {
    ScratchDirectory dir;
    dir.Write(name, sheet);
    arguments.insert(arguments.begin(), "-b");
    arguments.push_back(name);
    return RunProgram(ZonalBinary(), arguments, dir.path());
  };
  const ProgramRun all = run({"--trials", "300"});
  ASSERT_EQ(all.exitStatus, 0) << all.err;
  const std::size_t sets = all.out.find("\r\nEach reading set reduced alone:\r\n");
  const std::size_t block = all.out.find(
      "\r\nHow sure: 300 trials on the scatter of the readings (seed 1, 0 failed)\r\n"
      "Axial readings: sigma ");
  ASSERT_NE(sets, std::string::npos) << all.out;
  // A missing block would be npos, the largest position, and the order check below would then
  // pass.
  ASSERT_NE(block, std::string::npos) << all.out;
  EXPECT_LT(sets, block);
  // The search starts at the block's heading. Twelve is (3 - 1) x (7 - 1): 21 readings less 7 zone
  // means and 2 offsets between the sets, as the readings are relative.
  EXPECT_NE(all.out.find(" mm, 12 degrees of freedom\r\n"
                         "  pooled over 3 sets of relative readings at 7 zones\r\n",
                         block),
            std::string::npos)
      << all.out.substr(block);
  for (const char* threads : {"1", "2"}) {
    EXPECT_EQ(run({"--trials", "300", "--threads", threads}).out, all.out) << threads;
  }
}

// Rounds as the block does, so 0.02 with 4 decimals gives "0.0200". Text beyond 63 characters
// would be cut, not written past the buffer.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The JSON of a run says what its block says: the same counts, scatter,
// probability and noise floor, as the block rounds them.
TEST(ConfidenceRunTest, TheJsonHoldsWhatTheBlockSays) {
  struct Case {
    const char* file;
    // --trials and its count must come first, because the test reads the count from options[1].
    std::vector<std::string> options;
    const char* source;
    int sets, zones, degreesOfFreedom;  // 0: a stated repeatability, null
    bool relative, lateral;
  };
  // One case takes its scatter from repeated sets, the other from a stated repeatability, with
  // lateral readings as well.
  const Case cases[] = {
      {"foucault-8inch-passes.toml", {"--trials", "300"}, "sets", 3, 7, 12, true, false},
      {"caustic-moving.txt",
       {"--trials", "200", "--seed", "9", "--repeatability", "0.01"},
       "repeatability",
       1,
       9,
       0,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDirectory dir;
    std::vector<std::string> arguments = {"-b", "--json", "r.json"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(std::string(ZONAL_SOURCE_DIR) + "/examples/" + c.file);
    const ProgramRun run = RunProgram(ZonalBinary(), arguments, dir.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // at() throws on a missing key, which fails the test.
    const nlohmann::json j = nlohmann::json::parse(dir.Read("r.json")).at("confidence");
    const std::string heading = "How sure: " + std::to_string(j.at("trials").get<int>()) +
                                " trials on the scatter of the readings (seed " +
                                std::to_string(j.at("seed").get<std::uint64_t>()) + ", " +
                                std::to_string(j.at("failed_trials").get<int>()) + " failed)\r\n";
    EXPECT_NE(run.out.find(heading), std::string::npos) << heading << run.out;
    // Ties the count to the one asked for; the heading check alone shows only that JSON and block
    // agree.
    EXPECT_EQ(j.at("trials"), std::stoi(c.options[1]));

    const nlohmann::json& axial = j.at("axial_scatter");
    EXPECT_EQ(axial.at("source"), c.source);
    EXPECT_EQ(axial.at("sets"), c.sets);
    EXPECT_EQ(axial.at("zones"), c.zones);
    EXPECT_EQ(axial.at("relative"), c.relative);
    if (c.degreesOfFreedom == 0) {
      EXPECT_TRUE(axial.at("degrees_of_freedom").is_null());
    } else {
      EXPECT_EQ(axial.at("degrees_of_freedom"), c.degreesOfFreedom);
    }
    // The text stops after the unit because what follows depends on the source of the scatter.
    EXPECT_NE(run.out.find("Axial readings: sigma " + Fixed(axial.at("sigma_mm").get<double>(), 4) +
                           " mm, "),
              std::string::npos);
    EXPECT_EQ(j.contains("lateral_scatter"), c.lateral);
    if (c.lateral) {
      EXPECT_NE(
          run.out.find("Lateral readings: sigma " +
                       Fixed(j.at("lateral_scatter").at("sigma_mm").get<double>(), 4) + " mm, "),
          std::string::npos);
    }

    // The JSON value is already a percentage, so it is not scaled.
    EXPECT_NE(run.out.find("Probability of a Strehl ratio of 0.8 or more: " +
                           Fixed(j.at("strehl_at_least_0_8_percent").get<double>(), 1) + " %\r\n"),
              std::string::npos);
    const nlohmann::json& floor = j.at("noise_floor");
    EXPECT_NE(run.out.find("Noise floor: P-V " + Fixed(floor.at("pv_nm").get<double>(), 1) +
                           " nm, RMS " + Fixed(floor.at("rms_nm").get<double>(), 1) + " nm "),
              std::string::npos);
    // The flag picks the wording, so the JSON and the printed verdict cannot disagree unnoticed.
    const std::string verdict = floor.at("within_noise").get<bool>() ? "Cannot be told from noise"
                                                                     : "Stands out of the noise";
    EXPECT_NE(
        run.out.find("\r\n" + verdict + ": a perfect mirror shows this RMS in " +
                     Fixed(floor.at("rms_reached_percent").get<double>(), 1) + " % of trials"),
        std::string::npos);
  }
}

// err holds only the middle of the message; the test adds the program's prefix and the pointer to
// --help.
struct UsageCase {
  const char* name;
  std::vector<std::string> options;
  std::string err;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase. Failures then show the case name.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class ConfidenceUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ConfidenceUsageTest, PrintsOneLineOnStandardErrorAndExitsWithTwo) {
  const ProgramRun run = RunExample(GetParam().options);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zonal: error: " + GetParam().err + " (see zonal --help)\r\n");
  // Status 2 marks a usage error.
  EXPECT_EQ(run.exitStatus, 2);
}

// Several values sit one step outside a range: 100001 trials, 0 threads, and 18446744073709551616,
// which is 2^64. The names become test names, so they must be unique and use only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Options, ConfidenceUsageTest,
    ::testing::Values(
        UsageCase{"NegativeTrials", {"--trials", "-1"}, "--trials -1: not in 0 .. 100000"},
        UsageCase{"TooManyTrials", {"--trials", "100001"}, "--trials 100001: not in 0 .. 100000"},
        UsageCase{"NoThreads", {"--threads", "0"}, "--threads 0: not in 1 .. 256"},
        UsageCase{
            "NegativeSeed", {"--seed", "-1"}, "--seed '-1': not a whole number from 0 to 2^64 - 1"},
        UsageCase{"SeedPast64Bits",
                  {"--seed", "18446744073709551616"},
                  "--seed '18446744073709551616': not a whole number from 0 to 2^64 - 1"},
        UsageCase{"ZeroRepeatability",
                  {"--repeatability", "0"},
                  "--repeatability '0': not a length above 0 mm"},
        UsageCase{"RepeatabilityWithAUnit",
                  {"--repeatability", "0.02mm"},
                  "--repeatability '0.02mm': not a length above 0 mm"},
        // Beyond the range of a long double: refused, never trapped.
        UsageCase{"RepeatabilityPastTheLargestNumber",
                  {"--repeatability", "1e99999"},
                  "--repeatability '1e99999': not a length above 0 mm"},
        UsageCase{"InfiniteRepeatability",
                  {"--repeatability=inf"},
                  "--repeatability 'inf': not a length above 0 mm"}),
    [](const ::testing::TestParamInfo<UsageCase>& p) { return std::string(p.param.name); });

}  // namespace

// Whole runs with the export options: every example, classic file or sheet,
// writes its report, JSON, CSV and wavefront grid, and the run is otherwise the run without them,
// to the byte; JSON on standard output moves the transcript to standard error.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

// Runs the program on each example twice, in separate directories, once plain and once with all
// four exports, and requires the same console output, plot file and picture from both. The exports
// themselves are only probed, by their first bytes or a JSON field. Two further tests use one
// example each, for JSON sent to standard output and for a report that cannot be written. A name
// added to this list becomes a test of its own.
const char* const kExamples[] = {
    "foucault-8inch.txt",
    "foucault-moving.txt",
    "foucault-fixed.txt",
    "caustic-moving.txt",
    "caustic-fixed.txt",
    "poorman-moving.txt",
    "poorman-moving-hole.txt",
    "poorman-fixed.txt",
    "foucault-hyperboloid.txt",
    "foucault-8inch-passes.toml",
    "foucault-8inch-diameters.toml",
    "caustic-fixed.toml",
    "caustic-moving.toml",
    "foucault-fixed.toml",
    "poorman-fixed.toml",
    "poorman-moving.toml",
};

// The example is read in place, not copied into the run's directory.
std::string ExamplePath(const std::string& name) {
  return std::string(ZONAL_SOURCE_DIR) + "/examples/" + name;
}

class ExportRun : public testing::TestWithParam<const char*> {};

TEST_P(ExportRun, WritesAllFourAndChangesNothingElse) {
  ScratchDirectory plain;
  const ProgramRun before =
      RunProgram(ZonalBinary(), {"--batch", ExamplePath(GetParam())}, plain.path());
  ASSERT_EQ(before.exitStatus, 0) << before.out << before.err;

  ScratchDirectory dir;
  const ProgramRun run = RunProgram(ZonalBinary(),
                                    {"--batch", "--report", "r.html", "--json", "r.json", "--csv",
                                     "r.csv", "--wft", "r.wft", ExamplePath(GetParam())},
                                    dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(run.out, before.out);
  EXPECT_EQ(run.err, before.err);
  EXPECT_EQ(dir.Read("MIRROR.GGP"), plain.Read("MIRROR.GGP"));
  EXPECT_EQ(dir.Read("MIRROR.PNG"), plain.Read("MIRROR.PNG"));

  EXPECT_EQ(dir.Read("r.html").rfind("<!DOCTYPE html>", 0), 0u);
  const nlohmann::json doc = nlohmann::json::parse(dir.Read("r.json"));
  EXPECT_EQ(doc.at("input").at("file"), ExamplePath(GetParam()));
  // The band's columns come with a confidence statement (a sheet of several
  // sets), the quoted deviation's last with the figures to quote.
  const std::string header =
      std::string(doc.contains("confidence")
                      ? "radius_mm,height_mm,deviation_nm,band_low_nm,band_high_nm"
                      : "radius_mm,height_mm,deviation_nm") +
      (doc.contains("figures") ? ",quoted_deviation_nm" : "") + "\r\n";
  EXPECT_EQ(dir.Read("r.csv").rfind(header, 0), 0u);
  EXPECT_EQ(dir.Read("r.wft").rfind("405\n405\n", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExportRun, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<const char*>& param) {
                           // Test names allow only letters, digits and underscores:
                           // caustic-fixed.txt becomes caustic_fixed_txt. Keeping the extension
                           // separates it from caustic-fixed.toml.
                           std::string name = param.param;
                           for (char& c : name) {
                             if (c == '-' || c == '.') c = '_';
                           }
                           return name;
                         });

// A plain TEST may share the fixture's name, because the parameterised tests register under
// Examples/ExportRun.
TEST(ExportRun, JsonOnStandardOutputLeavesTheTranscriptOnStandardError) {
  ScratchDirectory plain;
  const ProgramRun before =
      RunProgram(ZonalBinary(), {"--batch", ExamplePath("foucault-8inch.txt")}, plain.path());
  ASSERT_EQ(before.exitStatus, 0);

  ScratchDirectory dir;
  const ProgramRun run = RunProgram(
      ZonalBinary(), {"--batch", "--json", "-", ExamplePath("foucault-8inch.txt")}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // Parses the whole of standard output, so a stray transcript line there would make it throw.
  const nlohmann::json doc = nlohmann::json::parse(run.out);
  EXPECT_EQ(doc.at("input").at("test"), "foucault");
  EXPECT_EQ(run.err, before.out + before.err);
  EXPECT_EQ(dir.Read("MIRROR.GGP"), plain.Read("MIRROR.GGP"));
}

// Every output name is checked before the work: an export that cannot be
// written ends the run at once, and nothing is written.
TEST(ExportRun, AnExportThatCannotBeWrittenEndsTheRunBeforeAnyWork) {
  ScratchDirectory dir;
  const ProgramRun run = RunProgram(
      ZonalBinary(),
      {"--batch", "--report", "no-such-dir/r.html", ExamplePath("foucault-8inch.txt")}, dir.path());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "zonal: error: --report no-such-dir/r.html: no such directory no-such-dir; nothing "
            "was written\r\n");
  EXPECT_FALSE(dir.Exists("MIRROR.GGP"));
}

}  // namespace

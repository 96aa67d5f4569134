// Whole-program runs of --compare: the bundled three sessions of the 310 mm
// mirror, a session against itself, and sessions of two mirrors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

const std::filesystem::path kExamples = std::filesystem::path(ZONAL_SOURCE_DIR) / "examples";
const std::vector<std::string> kSessions = {"campaign-310mm-1.toml", "campaign-310mm-2.toml",
                                            "campaign-310mm-3.toml"};

void CopySessions(const ScratchDirectory& dir) {
  for (const std::string& name : kSessions) dir.Write(name, ReadFileBytes(kExamples / name));
}

TEST(CompareRunTest, TheBundledSessionsAreComparedInDateOrder) {
  ScratchDirectory dir;
  CopySessions(dir);
  // Named out of order: the dates put them in order.
  const ProgramRun run =
      RunProgram(ZonalBinary(),
                 {"--compare", "--json", "compare.json", "--csv", "compare.csv", "--report",
                  "compare.html", kSessions[2], kSessions[0], kSessions[1]},
                 dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The figures to quote of each session, as a run of it gives them.
  EXPECT_NE(run.out.find("Session 1: campaign-310mm-1.toml (2026-02-07): K -1.23"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Step 1 -> 2 (campaign-310mm-1.toml -> campaign-310mm-2.toml)"),
            std::string::npos);
  EXPECT_NE(run.out.find("Step 2 -> 3 (campaign-310mm-2.toml -> campaign-310mm-3.toml)"),
            std::string::npos);
  EXPECT_NE(run.out.find("Still to remove (campaign-310mm-3.toml against K -1.00"),
            std::string::npos);
  // A comparison is no run of one session: it leaves their plot file alone.
  EXPECT_FALSE(dir.Exists("MIRROR.GGP"));
  EXPECT_FALSE(dir.Exists("MIRROR.PNG"));
  const nlohmann::json doc = nlohmann::json::parse(dir.Read("compare.json"));
  const nlohmann::json& compare = doc.at("compare");
  ASSERT_EQ(compare.at("sessions").size(), 3u);
  EXPECT_EQ(compare["sessions"][0]["date"], "2026-02-07");
  EXPECT_EQ(compare["sessions"][1]["minutes"], 35.0);
  // A session's figures are the run's figures object, its classic ones beside them.
  const nlohmann::json& figures = compare["sessions"][0]["figures"];
  for (const char* key : {"reference", "method_error", "pv_nm", "rms_nm", "strehl",
                          "measured_region", "conic_constant", "verdicts", "classic"}) {
    EXPECT_TRUE(figures.contains(key)) << key;
  }
  EXPECT_EQ(figures["reference"]["kind"], "paraboloid");
  EXPECT_NE(run.out.find("Latest session (campaign-310mm-3.toml), against the least-squares "
                         "paraboloid"),
            std::string::npos);
  ASSERT_EQ(compare.at("steps").size(), 2u);
  const nlohmann::json& step = compare["steps"][0];
  EXPECT_EQ(step["from"], "campaign-310mm-1.toml");
  EXPECT_EQ(step["zones"].size(), 4u);
  EXPECT_GT(step["removal"]["volume_mm3"].get<double>(), 0.0);
  EXPECT_LT(step["conic_constant"]["to"].get<double>(),
            step["conic_constant"]["from"].get<double>());
  EXPECT_GE(compare["to_remove"]["volume_mm3"].get<double>(), 0.0);
  // The trials are the classic method's; the intervals of a step's changes
  // lie about the change of the figures quoted, and K's about the later K.
  for (const nlohmann::json& s : compare["steps"]) {
    const std::size_t from = s["from"] == "campaign-310mm-1.toml" ? 0 : 1;
    const nlohmann::json& a = compare["sessions"][from]["figures"];
    const nlohmann::json& b = compare["sessions"][from + 1]["figures"];
    for (const char* key : {"pv_nm", "rms_nm", "strehl"}) {
      const double change = b[key].get<double>() - a[key].get<double>();
      EXPECT_LE(s["changes"][key]["p2_5"].get<double>(), change) << key;
      EXPECT_GE(s["changes"][key]["p97_5"].get<double>(), change) << key;
    }
    EXPECT_LE(s["conic_constant"]["p10"].get<double>(), s["conic_constant"]["to"].get<double>());
    EXPECT_GE(s["conic_constant"]["p90"].get<double>(), s["conic_constant"]["to"].get<double>());
  }
  // The table: a header and every grid point (0 .. 155 mm) of both steps.
  const std::string csv = dir.Read("compare.csv");
  EXPECT_EQ(csv.rfind("step,radius_mm,change_nm,band_p10_nm,band_p90_nm,band_p2_5_nm,", 0), 0u);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 2 * 156);
  EXPECT_NE(csv.find("\r\n2-3,155.000,"), std::string::npos);
  // The report: the sessions, the steps and the three charts.
  const std::string html = dir.Read("compare.html");
  for (const char* part :
       {"id=\"sessions\"", "id=\"steps\"", "W strokes, 1/4 overhang", "What changed",
        "Glass removed, and still to remove", "Conic constant, session by session"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(std::count(html.begin(), html.end(), '<') - std::count(html.begin(), html.end(), '>'),
            0);
}

TEST(CompareRunTest, ASessionAgainstItselfChangesNothing) {
  ScratchDirectory dir;
  CopySessions(dir);
  const ProgramRun run =
      RunProgram(ZonalBinary(), {"--compare", kSessions[1], kSessions[1]}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("change P-V 0 nm, RMS 0 nm"), std::string::npos) << run.out;
  for (const char* zone : {"zone 1 (33.2 mm): unchanged", "zone 4 (142.8 mm): unchanged"}) {
    EXPECT_NE(run.out.find(zone), std::string::npos) << zone;
  }
  EXPECT_NE(run.out.find("removal 0.000 mm3"), std::string::npos);
  EXPECT_EQ(run.out.find(", changed"), std::string::npos);
  EXPECT_NE(run.out.find("within the scatter"), std::string::npos);
}

TEST(CompareRunTest, SessionsOfTwoMirrorsAreRefusedNamingBoth) {
  ScratchDirectory dir;
  CopySessions(dir);
  std::string other = ReadFileBytes(kExamples / kSessions[1]);
  other.replace(other.find("diameter = 310"), 14, "diameter = 320");
  dir.Write("other.toml", other);
  const ProgramRun run =
      RunProgram(ZonalBinary(), {"--compare", kSessions[0], "other.toml"}, dir.path());
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.err.find("zonal: campaign-310mm-1.toml (310.0 mm, hole 0.0 mm) and other.toml "
                         "(320.0 mm, hole 0.0 mm) are not the same mirror"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out.find("Step"), std::string::npos);
}

// The same exact mirror read with a moving and with a fixed source (two bundled
// classic files): the test set-ups differ, the surface does not.
TEST(CompareRunTest, OneMirrorReadInTwoSetUpsIsUnchanged) {
  ScratchDirectory dir;
  for (const char* name : {"foucault-moving.txt", "foucault-fixed.txt"}) {
    dir.Write(name, ReadFileBytes(kExamples / name));
  }
  const ProgramRun run = RunProgram(
      ZonalBinary(), {"--compare", "foucault-moving.txt", "foucault-fixed.txt"}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("change P-V 0 nm, RMS 0 nm"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("no intervals"), std::string::npos);
  EXPECT_NE(run.err.find("not every session has a date; compared in the order named"),
            std::string::npos);
}

// A 200 mm f/5 paraboloid read to 80 mm, then to 95 mm with a ring that the
// earlier session never read: beyond its last zone the earlier profile is the
// fit's extrapolation, so the outer zone gets its change but no verdict.
std::string ParaboloidSheet(const std::string& date, const std::vector<double>& radii,
                            double outerRaise) {
  std::string text = "title = \"f/5\"\ndate = " + date +
                     "\ndiameter = 200\ntest = \"foucault\"\nsource = \"moving\"\nradii = [";
  for (std::size_t i = 0; i < radii.size(); ++i) text += (i ? ", " : "") + std::to_string(radii[i]);
  text += "]\n";
  for (double scatter : {0.002, -0.002}) {
    text += "[[set]]\naxial = [";
    for (std::size_t i = 0; i < radii.size(); ++i) {
      const double r = radii[i];
      double x = 2000.0 + r * r / 4000.0 + (i % 2 ? scatter : -scatter);
      if (i + 1 == radii.size()) x += outerRaise;
      text += (i ? ", " : "") + std::to_string(x);
    }
    text += "]\n";
  }
  return text;
}

TEST(CompareRunTest, AZoneOutsideTheEarlierSessionsZonesIsNeverCalledChanged) {
  ScratchDirectory dir;
  dir.Write("a.toml", ParaboloidSheet("2026-01-01", {20, 40, 60, 80}, 0.0));
  dir.Write("b.toml", ParaboloidSheet("2026-02-01", {20, 40, 60, 80, 95}, -0.5));
  const ProgramRun run =
      RunProgram(ZonalBinary(), {"--compare", "--json", "c.json", "a.toml", "b.toml"}, dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::size_t outer = run.out.find("zone 5 (95.0 mm): ");
  ASSERT_NE(outer, std::string::npos) << run.out;
  const std::string line = run.out.substr(outer, run.out.find('\r', outer) - outer);
  EXPECT_NE(line.find("not judged: outside the zones of session 1"), std::string::npos) << line;
  EXPECT_EQ(line.find("changed"), std::string::npos) << line;
  const nlohmann::json zones =
      nlohmann::json::parse(dir.Read("c.json"))["compare"]["steps"][0]["zones"];
  ASSERT_EQ(zones.size(), 5u);
  EXPECT_TRUE(zones[4]["extrapolated"].get<bool>());
  EXPECT_TRUE(zones[4]["changed"].is_null());
  EXPECT_FALSE(zones[3]["extrapolated"].get<bool>());
  EXPECT_TRUE(zones[3]["changed"].is_boolean());
}

TEST(CompareRunTest, OneSessionOrAWavefrontIsAUsageError) {
  ScratchDirectory dir;
  CopySessions(dir);
  const ProgramRun run = RunProgram(ZonalBinary(), {"--compare", kSessions[0]}, dir.path());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.err,
            "zonal: --compare needs two or more sessions (sheets or measurement files)\r\n");
  const ProgramRun wft = RunProgram(
      ZonalBinary(), {"--compare", "--wft", "x.wft", kSessions[0], kSessions[1]}, dir.path());
  EXPECT_EQ(wft.exitStatus, 2);
  EXPECT_NE(wft.err.find("--wft is the wavefront of one session; --compare writes none"),
            std::string::npos);
}

}  // namespace

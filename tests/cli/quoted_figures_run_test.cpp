// Whole-program runs and the figures to quote: one verdict per figure in
// every output of every bundled example, the finished 310 mm mirror that the
// classic conic verdict called under-corrected, and exact paraboloids read
// through masks whose quoted P-V is free of the method's error while the
// classic figures beside keep it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/exact_sheet.h"
#include "support/run_program.h"

namespace {

const std::filesystem::path kExamples = std::filesystem::path(ZONAL_SOURCE_DIR) / "examples";

std::vector<std::string> Examples() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".toml" || ext == ".txt") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

ProgramRun RunWithExports(const ScratchDirectory& dir, const std::string& name,
                          std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"--batch", "--report", "r.html", "--json", "r.json"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(name);
  return RunProgram(ZonalBinary(), args, dir.path(), "");
}

TEST(QuotedFiguresRun, EveryExampleGivesOneVerdictPerFigure) {
  for (const std::string& name : Examples()) {
    SCOPED_TRACE(name);
    ScratchDirectory dir;
    dir.Write(name, ReadFileBytes(kExamples / name));
    const ProgramRun run = RunWithExports(dir, name);
    ASSERT_EQ(run.exitStatus, 0);
    const nlohmann::json doc = nlohmann::json::parse(dir.Read("r.json"));
    ASSERT_TRUE(doc.contains("figures"));
    const nlohmann::json& figures = doc["figures"];
    EXPECT_EQ(doc["results"]["verdicts"], figures["verdicts"]);
    EXPECT_EQ(figures["reference"]["kind"], "paraboloid");
    // The report shows each verdict word once per figure: its classic table
    // has none of its own.
    const std::string report = dir.Read("r.html");
    EXPECT_EQ(report.find("within ±0.05"), std::string::npos);
    const std::string conic = figures["verdicts"]["conic"];
    EXPECT_NE(report.find(">" + conic + "<"), std::string::npos);
    for (const char* other : {"on target", "under-corrected", "over-corrected"}) {
      if (conic != other) {
        EXPECT_EQ(report.find(std::string(">") + other + "<"), std::string::npos);
      }
    }
  }
}

TEST(QuotedFiguresRun, ATargetIsTheReferenceAndItsVerdictTheOnlyOne) {
  ScratchDirectory dir;
  dir.Write("m.txt", ReadFileBytes(kExamples / "foucault-hyperboloid.txt"));
  const ProgramRun run = RunWithExports(dir, "m.txt", {"--target-conic", "-1.2"});
  ASSERT_EQ(run.exitStatus, 0);
  const nlohmann::json doc = nlohmann::json::parse(dir.Read("r.json"));
  EXPECT_EQ(doc["figures"]["reference"]["kind"], "conic");
  EXPECT_EQ(doc["figures"]["reference"]["conic_constant"], -1.2);
  EXPECT_EQ(doc["figures"]["verdicts"]["conic"], doc["target"]["verdict"]);
  EXPECT_EQ(doc["figures"]["conic_tolerance"], doc["target"]["conic_tolerance"]);
  // The target's own table shows its whole-pupil figures without verdicts:
  // each P-V, RMS and Strehl verdict is on the page once.
  const std::string report = dir.Read("r.html");
  for (const char* key : {"pv", "rms", "strehl"}) {
    const std::string word = doc["figures"]["verdicts"][key];
    std::size_t count = 0;
    for (std::size_t at = report.find(word); at != std::string::npos;
         at = report.find(word, at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, 1u) << word;
  }
}

// The finished 310 mm f/5.6 of four zones, Strehl 0.98: its geometric conic
// of -0.950 lies just beyond a fixed +-0.05, but well within the +-0.16 that
// keeps its Strehl ratio at 0.8.
TEST(QuotedFiguresRun, TheFinished310mmMirrorIsNotUnderCorrected) {
  const std::string name = "foucault-310mm.toml";
  ScratchDirectory dir;
  dir.Write(name, ReadFileBytes(kExamples / name));
  const ProgramRun run = RunWithExports(dir, name);
  ASSERT_EQ(run.exitStatus, 0);
  for (const std::string& text : {run.out, dir.Read("r.html"), dir.Read("r.json")}) {
    EXPECT_EQ(text.find("under-corrected"), std::string::npos);
  }
  const nlohmann::json doc = nlohmann::json::parse(dir.Read("r.json"));
  EXPECT_EQ(doc["figures"]["verdicts"]["conic"], "on target");
  EXPECT_EQ(doc["figures"]["measured_region"]["inner_mm"], 0.0);
  EXPECT_EQ(doc["figures"]["measured_region"]["outer_mm"], 155.0);
  EXPECT_LT(doc["figures"]["pv_nm"].get<double>(), doc["results"]["pv_nm"].get<double>());
  // The sheet in its own terms.
  const nlohmann::json& input = doc["input"];
  EXPECT_EQ(input["units"], "mm");
  EXPECT_EQ(input["roc"], 3477.0);
  EXPECT_EQ(input["edges"], nlohmann::json::parse("[0, 55, 95, 130, 155]"));
  EXPECT_EQ(input["zone_radius"], "carlin");
  EXPECT_EQ(input["readings_as_written"], nlohmann::json::parse("[[5.29, 6.4, 8.38, 10.52]]"));
}

TEST(QuotedFiguresRun, AnInchSheetKeepsItsOwnUnitsInTheJson) {
  const std::string name = "foucault-8inch-diameters.toml";
  ScratchDirectory dir;
  dir.Write(name, ReadFileBytes(kExamples / name));
  ASSERT_EQ(RunWithExports(dir, name).exitStatus, 0);
  const nlohmann::json input = nlohmann::json::parse(dir.Read("r.json"))["input"];
  EXPECT_EQ(input["units"], "in");
  EXPECT_NEAR(input["roc"].get<double>(), 96.1, 1e-12);
  EXPECT_NEAR(input["edges"][1].get<double>(), 1.25, 1e-12);
  EXPECT_NEAR(input["readings_as_written"][1][0].get<double>(), 1.1973, 1e-12);
}

struct MaskCase {
  const char* name;
  ExtReal diameter;
  ExtReal roc;
  std::vector<ExtReal> edges;
  const char* source;
};

// Exact paraboloids read at Couder-mask edges, relative readings: the quoted
// P-V within 1 nm of zero, the classic one showing the method's error, which
// the JSON gives as the error taken out.
TEST(QuotedFiguresRun, APerfectParaboloidQuotesNoErrorBesideTheClassicMethodsError) {
  const std::vector<MaskCase> cases = {
      {"four zones, 310 mm f/5.6, fixed source", 310.0L, 3477.0L, {0, 55, 95, 130, 155}, "fixed"},
      {"seven zones, 16 inch f/4.5, moving source",
       406.4L,
       3657.6L,
       {0, 60, 100, 128, 152, 172, 190, 203.2L},
       "moving"},
      {"seven zones from 2 inch, 16 inch f/4.5, fixed source",
       406.4L,
       3657.6L,
       {50.8L, 85, 113, 138, 160, 180, 192, 203.2L},
       "fixed"},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExactSheet sheet;
    sheet.diameter = c.diameter;
    sheet.source = c.source;
    sheet.roc = c.roc;
    sheet.relative = true;
    sheet.edges = c.edges;
    MirrorShape mirror;
    mirror.vertexRadius = c.roc;
    mirror.conicConstant = -1.0L;
    sheet.sets = {{"", mirror, c.roc - 5.0L, {}}};
    sheet.decimals = 7;
    ScratchDirectory dir;
    dir.Write("m.toml", ExactSheetText(sheet));
    const ProgramRun run = RunWithExports(dir, "m.toml");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const nlohmann::json doc = nlohmann::json::parse(dir.Read("r.json"));
    const nlohmann::json& f = doc["figures"];
    EXPECT_LE(f["pv_nm"].get<double>(), 1.0);
    EXPECT_GT(doc["results"]["pv_nm"].get<double>(), 2.0);
    EXPECT_GT(f["method_error"]["pv_nm"].get<double>(), 2.0);
    EXPECT_EQ(f["verdicts"]["conic"], "on target");
    EXPECT_EQ(f["measured_region"]["centre_measured"], c.edges.front() == 0.0L);
    EXPECT_NE(run.out.find("Figures to quote, against the least-squares paraboloid"),
              std::string::npos);
    if (c.edges.front() > 0.0L) {
      EXPECT_NE(run.out.find("(the centre was not measured)"), std::string::npos);
    }
  }
}

// A perfect paraboloid read with a repeatability of 1e-6 mm: the noise floor
// is the noise alone, far below a nanometre, though the method's own error on
// four zones is several; the mirror cannot be told from that noise, so there
// is nothing to polish.
TEST(QuotedFiguresRun, TheNoiseFloorIsTheNoiseAlone) {
  ExactSheet sheet;
  sheet.diameter = 310.0L;
  sheet.source = "fixed";
  sheet.roc = 3477.0L;
  sheet.edges = {0, 55, 95, 130, 155};
  sheet.repeatability = 0.000001L;
  MirrorShape mirror;
  mirror.vertexRadius = 3477.0L;
  mirror.conicConstant = -1.0L;
  sheet.sets = {{"", mirror, 0.0L, {}}};
  sheet.decimals = 9;
  ScratchDirectory dir;
  dir.Write("m.toml", ExactSheetText(sheet));
  const ProgramRun run = RunWithExports(dir, "m.toml");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const nlohmann::json doc = nlohmann::json::parse(dir.Read("r.json"));
  const nlohmann::json& floor = doc["confidence"]["noise_floor"];
  ASSERT_TRUE(floor.is_object());
  EXPECT_LT(floor["pv_nm"].get<double>(), 1.0);
  EXPECT_LT(floor["rms_nm"].get<double>(), 1.0);
  EXPECT_EQ(doc["figures"]["noise_floor"]["pv_nm"], floor["pv_nm"]);
  EXPECT_GT(doc["figures"]["method_error"]["pv_nm"].get<double>(), 2.0);
  EXPECT_EQ(doc["figures"]["within_noise"], true);
  EXPECT_TRUE(doc["figures"]["polish"].empty());
  EXPECT_NE(dir.Read("r.html").find("nothing to polish: within the noise"), std::string::npos);
}

// Relative readings are placed by the tape's ROC: without its uncertainty
// the focal length's interval is that of the placement alone and the block
// says so; with roc_uncertainty (or --roc-uncertainty, which overrides it)
// every reading moves with the tape. With the source fixed at a stated
// distance s, the knife at X images it where 1/s + 1/X = 2/R, so dR/dX =
// 2 s^2 / (s + X)^2 = 1/2 at X = s: the 95 % interval of the vertex radius
// spans about 2 x 1.96 x sigma / 2.
TEST(QuotedFiguresRun, TheTapesRocUncertaintyWidensTheFocalLength) {
  const std::string sheet = ReadFileBytes(kExamples / "foucault-310mm.toml");
  const std::string withSigma = "roc_uncertainty = 2\n" + sheet;
  ScratchDirectory dir;
  dir.Write("plain.toml", sheet);
  dir.Write("sigma.toml", withSigma);
  const ProgramRun plain = RunWithExports(dir, "plain.toml", {"--repeatability", "0.01"});
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  EXPECT_NE(plain.out.find("Focal length and radius from the tape's roc alone"), std::string::npos);
  const nlohmann::json alone = nlohmann::json::parse(dir.Read("r.json"));
  EXPECT_EQ(alone["input"]["roc_uncertainty"], nullptr);
  const auto span = [](const nlohmann::json& doc) {
    const nlohmann::json& r = doc["confidence"]["curvature_radius_mm"];
    return r["p97_5"].get<double>() - r["p2_5"].get<double>();
  };
  EXPECT_LT(span(alone), 0.1);

  const ProgramRun sigma = RunWithExports(dir, "sigma.toml", {"--repeatability", "0.01"});
  ASSERT_EQ(sigma.exitStatus, 0) << sigma.err;
  EXPECT_NE(sigma.out.find("include the tape's ROC sigma of 2.0000 mm"), std::string::npos);
  const nlohmann::json doc = nlohmann::json::parse(dir.Read("r.json"));
  EXPECT_EQ(doc["input"]["roc_uncertainty"], 2.0);
  EXPECT_NEAR(span(doc), 2.0 * 1.96 * 2.0 / 2.0, 0.4);

  const ProgramRun option =
      RunWithExports(dir, "sigma.toml", {"--repeatability", "0.01", "--roc-uncertainty", "5"});
  ASSERT_EQ(option.exitStatus, 0) << option.err;
  EXPECT_NE(option.out.find("include the tape's ROC sigma of 5.0000 mm"), std::string::npos);

  const ProgramRun bad = RunWithExports(dir, "plain.toml", {"--roc-uncertainty", "-1"});
  EXPECT_NE(bad.exitStatus, 0);
  EXPECT_NE(bad.err.find("--roc-uncertainty '-1': not a length above 0 mm"), std::string::npos);
}

// A classic file's transcript has no figures to quote unless --quoted asks
// for them: then the block after the summary and the rows in the confidence
// block, the transcript before them byte for byte the plain run's. The JSON
// has the intervals with or without the option, each holding its figure.
TEST(QuotedFiguresRun, AClassicFileQuotesOnlyWhenAsked) {
  const std::string name = "foucault-fixed.txt";
  ScratchDirectory dir;
  dir.Write(name, ReadFileBytes(kExamples / name));
  const ProgramRun plain =
      RunProgram(ZonalBinary(), {"--batch", "--repeatability", "0.02", name}, dir.path(), "");
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  EXPECT_EQ(plain.out.find("to quote"), std::string::npos);
  const ProgramRun quoted = RunProgram(
      ZonalBinary(), {"--batch", "--quoted", "--repeatability", "0.02", name}, dir.path(), "");
  ASSERT_EQ(quoted.exitStatus, 0) << quoted.err;
  const std::size_t block = quoted.out.find("\r\nFigures to quote, against");
  ASSERT_NE(block, std::string::npos);
  EXPECT_EQ(quoted.out.substr(0, block), plain.out.substr(0, block));
  EXPECT_NE(quoted.out.find("\r\nP-V to quote, nm "), std::string::npos);
  EXPECT_NE(quoted.out.find("\r\nConic K to quote "), std::string::npos);

  const ProgramRun run = RunWithExports(dir, name, {"--repeatability", "0.02"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out.find("to quote"), std::string::npos);
  const nlohmann::json doc = nlohmann::json::parse(dir.Read("r.json"));
  const nlohmann::json& f = doc["figures"];
  ASSERT_TRUE(f.contains("intervals"));
  for (const char* key : {"pv_nm", "rms_nm", "strehl", "conic_constant"}) {
    SCOPED_TRACE(key);
    const nlohmann::json& i = f["intervals"][key];
    const double value = f[key].get<double>();
    EXPECT_LE(i["p2_5"].get<double>(), i["p10"].get<double>());
    EXPECT_LE(i["p10"].get<double>(), value);
    EXPECT_LE(value, i["p90"].get<double>());
    EXPECT_LE(i["p90"].get<double>(), i["p97_5"].get<double>());
  }
  EXPECT_NE(dir.Read("r.html").find("P-V, how sure"), std::string::npos);
}

// The wavefront export is that of the figures to quote: a perfect
// paraboloid read at four zones writes a grid within a nanometre of flat,
// against the reference's own vertex radius, though its classic deviation
// carries the method's error of several nanometres.
TEST(QuotedFiguresRun, TheWavefrontExportIsAgainstTheReferenceWithoutTheMethodsError) {
  ExactSheet sheet;
  sheet.diameter = 310.0L;
  sheet.source = "fixed";
  sheet.roc = 3477.0L;
  sheet.edges = {0, 55, 95, 130, 155};
  MirrorShape mirror;
  mirror.vertexRadius = 3477.0L;
  mirror.conicConstant = -1.0L;
  sheet.sets = {{"", mirror, 0.0L, {}}};
  sheet.decimals = 9;
  ScratchDirectory dir;
  dir.Write("m.toml", ExactSheetText(sheet));
  const ProgramRun run = RunWithExports(dir, "m.toml", {"--wft", "m.wft"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const nlohmann::json doc = nlohmann::json::parse(dir.Read("r.json"));
  ASSERT_GT(doc["results"]["pv_nm"].get<double>(), 2.0);
  const std::string wft = dir.Read("m.wft");
  std::istringstream lines(wft);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  double largest = 0.0;
  while (std::getline(lines, line) && !line.empty() && (std::isdigit(line[0]) || line[0] == '-')) {
    largest = std::max(largest, std::fabs(std::stod(line)));
  }
  // A nanometre of surface is 2/550 wave of wavefront.
  EXPECT_LT(largest, 2.0 / 550.0);
  const double roc = doc["figures"]["reference"]["vertex_radius_mm"].get<double>();
  char expected[64];
  std::snprintf(expected, sizeof expected, "\nROC %.3f\n", roc);
  EXPECT_NE(wft.find(expected), std::string::npos) << wft.substr(wft.size() - 200);
}

}  // namespace

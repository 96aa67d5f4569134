// Whole runs with a target conic: with the paraboloid's constant every byte of
// every output is that of a run without the option; with another constant the
// classic outputs stay as they are and the target block follows the final
// summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/exact_mirror.h"
#include "support/exact_sheet.h"
#include "support/run_program.h"

namespace {

// Enter for the summary's wait and for the plot's.
const std::string kTwoEnters = "\n\n";

struct Outputs {
  ProgramRun run;
  std::string plotFile;
  std::string picture;
};

Outputs RunZonal(const std::vector<std::string>& arguments, const std::filesystem::path& file) {
  ScratchDirectory dir;
  std::vector<std::string> all = arguments;
  all.push_back(file.string());
  Outputs outputs;
  outputs.run = RunProgram(ZonalBinary(), all, dir.path(), kTwoEnters);
  outputs.plotFile = dir.Read("MIRROR.GGP");
  outputs.picture = dir.Read("MIRROR.PNG");
  return outputs;
}

// Every bundled example: the classic measurement files and the sheets.
std::vector<std::filesystem::path> ExampleFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(ZONAL_SOURCE_DIR) / "examples")) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".txt" || extension == ".toml") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A run in batch mode writing every export, at a fixed run time so that two
// runs can be compared byte for byte.
struct ExportOutputs {
  ProgramRun run;
  std::vector<std::string> files;  // the bytes of each of kExportFiles, in its order
};

const char* const kExportFiles[] = {"r.html", "r.json",     "r.csv",
                                    "r.wft",  "MIRROR.GGP", "MIRROR.PNG"};

ExportOutputs RunWithExports(const std::vector<std::string>& arguments,
                             const std::filesystem::path& file) {
  ScratchDirectory dir;
  std::vector<std::string> all = {"--batch", "--report", "r.html", "--json", "r.json",
                                  "--csv",   "r.csv",    "--wft",  "r.wft"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  all.push_back(file.string());
  ExportOutputs outputs;
  outputs.run = RunProgram(ZonalBinary(), all, dir.path(), "", {"SOURCE_DATE_EPOCH=946684800"});
  for (const char* name : kExportFiles) outputs.files.push_back(dir.Read(name));
  return outputs;
}

TEST(TargetConicRun, TheParaboloidsConstantChangesNoByteOfAnyExample) {
  const std::vector<std::filesystem::path> files = ExampleFiles();
  ASSERT_FALSE(files.empty());
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const Outputs plain = RunZonal({}, file);
    ASSERT_EQ(plain.run.exitStatus, 0) << plain.run.out;
    for (const char* k0 : {"-1", "-1.0", "-1e0"}) {
      const Outputs target = RunZonal({"--target-conic", k0}, file);
      EXPECT_EQ(target.run.out, plain.run.out) << k0;
      EXPECT_EQ(target.run.err, plain.run.err) << k0;
      EXPECT_EQ(target.run.exitStatus, plain.run.exitStatus) << k0;
      EXPECT_EQ(target.plotFile, plain.plotFile) << k0;
      EXPECT_EQ(target.picture, plain.picture) << k0;
    }
    const ExportOutputs exports = RunWithExports({}, file);
    ASSERT_EQ(exports.run.exitStatus, 0) << exports.run.err;
    const ExportOutputs target = RunWithExports({"--target-conic", "-1"}, file);
    EXPECT_EQ(target.run.out, exports.run.out);
    EXPECT_EQ(target.run.err, exports.run.err);
    EXPECT_EQ(target.run.exitStatus, exports.run.exitStatus);
    for (std::size_t i = 0; i < exports.files.size(); ++i) {
      EXPECT_FALSE(exports.files[i].empty()) << kExportFiles[i];
      EXPECT_EQ(target.files[i], exports.files[i]) << kExportFiles[i];
    }
  }
}

// The figure of a console line "\t P-V     12.3\t..." in nm.
double ErrorFigure(const std::string& out, const std::string& name, std::size_t from) {
  const std::size_t at = out.find("\t " + name, from);
  EXPECT_NE(at, std::string::npos) << name;
  if (at == std::string::npos) return -1.0;
  return std::stod(out.substr(at + 2 + name.size()));
}

// A 300 mm f/4 mirror read at 9 knife-edge zones with a moving source.
std::string MirrorFile(ExtReal conicConstant) {
  MirrorShape mirror;
  mirror.outerRadius = 150.0L;
  mirror.vertexRadius = 2400.0L;
  mirror.conicConstant = conicConstant;
  const std::vector<ExtReal> zones = {15.0L, 35.0L,  52.0L,  68.0L, 83.0L,
                                      97.0L, 110.0L, 123.0L, 138.0L};
  return MeasurementFileText(mirror, TestKind::foucault, 0.0L, "300 mm f/4", zones);
}

// The classic run is the start of the target run, byte for byte, and its
// files are the same; the target block follows. The hyperboloid against its
// own constant is at least as good as a paraboloid against its parabola (the
// method's own error), while against the parabola it is hundreds of nm off.
TEST(TargetConicRun, AHyperboloidAgainstItsConstantIsAsGoodAsAParaboloidAgainstTheParabola) {
  ScratchDirectory files;
  const std::filesystem::path hyperboloid = files.Write("hyperboloid.txt", MirrorFile(-1.2L));
  const std::filesystem::path paraboloid = files.Write("paraboloid.txt", MirrorFile(-1.0L));

  const Outputs plain = RunZonal({}, hyperboloid);
  const Outputs target = RunZonal({"--target-conic", "-1.2"}, hyperboloid);
  ASSERT_EQ(target.run.exitStatus, 0) << target.run.out;
  ASSERT_EQ(target.run.out.substr(0, plain.run.out.size()), plain.run.out);
  EXPECT_EQ(target.plotFile, plain.plotFile);
  EXPECT_EQ(target.picture, plain.picture);
  const std::string block = target.run.out.substr(plain.run.out.size());
  const std::string head = "\r\nTarget conic K = -1.2000:  vertex radius R = 2400.00 mm\r\n";
  EXPECT_EQ(block.substr(0, head.size()), head);
  EXPECT_NE(block.find("\r\nVerdict: on target "), std::string::npos) << block;

  const Outputs reference = RunZonal({}, paraboloid);
  ASSERT_EQ(reference.run.exitStatus, 0);
  const double againstTarget = ErrorFigure(block, "P-V", 0);
  const double paraboloidAgainstParabola = ErrorFigure(reference.run.out, "P-V", 0);
  const double againstParabola = ErrorFigure(plain.run.out, "P-V", 0);
  EXPECT_LE(againstTarget, paraboloidAgainstParabola);
  EXPECT_GT(againstParabola, 200.0);
  RecordProperty("PvAgainstTargetNm", std::to_string(againstTarget));
  RecordProperty("PvParaboloidAgainstParabolaNm", std::to_string(paraboloidAgainstParabola));
  RecordProperty("PvAgainstParabolaNm", std::to_string(againstParabola));
}

TEST(TargetConicRun, ATargetThatCannotBeFittedEndsWithItsMessageAfterTheClassicRun) {
  ScratchDirectory files;
  const std::filesystem::path file = files.Write("mirror.txt", MirrorFile(-1.0L));
  const Outputs plain = RunZonal({}, file);
  const Outputs target = RunZonal({"--target-conic", "1000"}, file);
  EXPECT_EQ(target.run.exitStatus, 1);
  EXPECT_EQ(target.run.out,
            plain.run.out +
                "\r\nTarget conic K = 1000.0000 does not reach the edge of the mirror: no such "
                "surface fits.\r\n");
  EXPECT_EQ(target.plotFile, plain.plotFile);
}

// A constant so large that the conic's arithmetic overflows: the run's own
// outputs come first and stay whole, the target gets its line.
TEST(TargetConicRun, ATargetWhoseArithmeticOverflowsEndsWithItsLineAfterTheClassicRun) {
  ScratchDirectory files;
  const std::filesystem::path file = files.Write("mirror.txt", MirrorFile(-1.0L));
  const Outputs plain = RunZonal({}, file);
  for (const char* k0 : {"-1e4930", "1e4930"}) {
    SCOPED_TRACE(k0);
    const Outputs target = RunZonal({"--target-conic", k0}, file);
    EXPECT_EQ(target.run.exitStatus, 1);
    ASSERT_EQ(target.run.out.substr(0, plain.run.out.size()), plain.run.out);
    const std::string line = target.run.out.substr(plain.run.out.size());
    EXPECT_EQ(line.substr(0, 19), "\r\nTarget conic K = ");
    EXPECT_NE(line.find(": no figures (floating-point overflow).\r\n"), std::string::npos) << line;
    EXPECT_EQ(target.plotFile, plain.plotFile);
    EXPECT_EQ(target.picture, plain.picture);
  }
}

// The exports of a run with a target carry it: the JSON target object, the
// report's target table; without one, neither.
TEST(TargetConicRun, TheExportsCarryTheTargetOnlyWhenOneIsAskedFor) {
  const std::filesystem::path example =
      std::filesystem::path(ZONAL_SOURCE_DIR) / "examples" / "foucault-hyperboloid.txt";
  ScratchDirectory dir;
  const ProgramRun target = RunProgram(
      ZonalBinary(),
      {"--batch", "--target-conic", "-1.2", "--json", "-", "--report", "r.html", example.string()},
      dir.path());
  ASSERT_EQ(target.exitStatus, 0) << target.err;
  const nlohmann::json doc = nlohmann::json::parse(target.out);
  ASSERT_TRUE(doc.contains("target"));
  EXPECT_EQ(doc.at("target").at("conic_constant").get<double>(), -1.2);
  EXPECT_EQ(doc.at("target").at("zones").size(), doc.at("zone_table").size());
  EXPECT_LT(doc.at("target").at("pv_nm").get<double>(),
            doc.at("results").at("pv_nm").get<double>());
  EXPECT_NE(dir.Read("r.html").find("<table id=\"target\" class=\"stack\">"), std::string::npos);
  // The console block went to standard error with the rest of the transcript.
  EXPECT_NE(target.err.find("\r\nTarget conic K = -1.2000:"), std::string::npos);

  const ProgramRun plain =
      RunProgram(ZonalBinary(), {"--batch", "--json", "-", "--report", "r.html", example.string()},
                 dir.path());
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  EXPECT_FALSE(nlohmann::json::parse(plain.out).contains("target"));
  EXPECT_EQ(dir.Read("r.html").find("id=\"target\""), std::string::npos);
}

// The 300 mm f/4 hyperboloid as a measurement sheet, with its target conic
// named in the sheet when k0 is given.
std::string HyperboloidSheet(const std::string& k0) {
  ExactSheet sheet;
  sheet.title = "300 mm f/4 hyperboloid";
  sheet.diameter = 300.0L;
  sheet.radii = {15.0L, 35.0L, 52.0L, 68.0L, 83.0L, 97.0L, 110.0L, 123.0L, 138.0L};
  ExactSet set;
  set.mirror.vertexRadius = 2400.0L;
  set.mirror.conicConstant = -1.2L;
  sheet.sets.push_back(set);
  std::string text = ExactSheetText(sheet);
  if (!k0.empty()) text.insert(text.find('\n') + 1, "target_conic = " + k0 + "\n");
  return text;
}

// A sheet's target_conic asks for the target as the option does, and the
// option given stands over it: -1 on the command line asks for nothing more.
TEST(TargetConicRun, ASheetNamesItsTargetConicAndTheOptionStandsOverIt) {
  ScratchDirectory files;
  const std::filesystem::path plainSheet = files.Write("plain.toml", HyperboloidSheet(""));
  const std::filesystem::path targetSheet = files.Write("target.toml", HyperboloidSheet("-1.2"));
  const Outputs plain = RunZonal({}, plainSheet);
  ASSERT_EQ(plain.run.exitStatus, 0) << plain.run.out << plain.run.err;
  EXPECT_EQ(plain.run.out.find("Target conic"), std::string::npos);

  const Outputs fromSheet = RunZonal({}, targetSheet);
  ASSERT_EQ(fromSheet.run.exitStatus, 0) << fromSheet.run.out << fromSheet.run.err;
  const std::size_t block = fromSheet.run.out.find("\r\nTarget conic K = -1.2000:");
  ASSERT_NE(block, std::string::npos) << fromSheet.run.out;
  EXPECT_EQ(fromSheet.run.out.substr(0, block), plain.run.out.substr(0, block));
  EXPECT_EQ(fromSheet.plotFile, plain.plotFile);

  const Outputs overridden = RunZonal({"--target-conic", "-1"}, targetSheet);
  EXPECT_EQ(overridden.run.out, plain.run.out);
  EXPECT_EQ(overridden.plotFile, plain.plotFile);
  const Outputs other = RunZonal({"--target-conic", "0"}, targetSheet);
  EXPECT_NE(other.run.out.find("\r\nTarget conic K = 0.0000:"), std::string::npos);
}

struct BadValue {
  const char* name;
  std::string value;
};

TEST(TargetConicOption, AValueThatIsNotAFiniteNumberIsAUsageError) {
  ScratchDirectory dir;
  const std::filesystem::path file = dir.Write("m.txt", MirrorFile(-1.0L));
  for (const BadValue& bad :
       {BadValue{"word", "abc"}, BadValue{"trailing text", "-1.2x"}, BadValue{"empty", ""},
        BadValue{"not a number", "nan"}, BadValue{"infinite", "inf"},
        BadValue{"beyond the range", "1e9999"}, BadValue{"leading blank", " -1"}}) {
    SCOPED_TRACE(bad.name);
    const ProgramRun run =
        RunProgram(ZonalBinary(), {"--target-conic", bad.value, file.string()}, dir.path());
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zonal: error: --target-conic '" + bad.value +
                           "': not a finite number (see zonal --help)\r\n");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_FALSE(dir.Exists("MIRROR.GGP"));
  }
}

}  // namespace

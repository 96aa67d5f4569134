// Damaged and hostile measurement files, each run through the built program
// under a time and memory limit. Every run must end in one of three ways: a
// message of the program's own (exit status 1), a runtime error line (exit
// status its number), or a complete run of a file that is in fact valid; never
// a crash, a hang, a sanitizer report or unbounded memory. A run that stops
// before the plot file leaves the directory as it found it.
//
// Then hostile surroundings: links, FIFOs and devices at the output names, a
// file-size limit, a full file system, signals at any moment and a second run
// in the same directory. Each output name then holds either the earlier file
// or the whole new one, never a part, and nothing is written through a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/private_tmpfs.h"
#include "support/run_program.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The program needs a few MB and well under a second for any file. The limits
// leave room for slow machines, not for a real fault: an endless loop is cut
// off, and an allocation past the address-space limit fails inside the
// program. AddressSanitizer reserves terabytes of address space for its shadow
// memory, so under it only the resident size is bounded.
constexpr int kTimeoutMs = kAddressSanitizer ? 60000 : 20000;
constexpr unsigned long long kAddressSpaceBytes = kAddressSanitizer ? 0 : 512ull << 20;
constexpr long kMaxResidentKb = kAddressSanitizer ? 512L << 10 : 64L << 10;

constexpr char kMeasurementFile[] = "mirror.txt";
constexpr char kPlotFile[] = "MIRROR.GGP";
constexpr char kPicture[] = "MIRROR.PNG";
const std::string kEarlierPlotFile = "earlier run\r\n";

std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Header lines up to the column headings.
std::string Header(const std::string& parameterLine, const std::string& testLine = "F",
                   const std::string& sourceLine = "0") {
  return Lines({"t", parameterLine, testLine, sourceLine, "r x"});
}

std::string Echo(const std::string& title) { return "\r\n" + title + "\r\n"; }
const std::string kEchoT = Echo("t");
const std::string kEchoMovingFoucault = kEchoT + "Moving-source Foucault\r\n";

const std::string kOnlyTests = "Only tests: Foucault, Caustic, \"Poor man's caustic\"\r\n";
const std::string kRepeated = "Input error:  repeated zone radius or wrong order.\r\n";
const std::string kBadNumberOnSourceLine =
    "Runtime error 106: invalid numeric format on the source line\r\n";
const std::string kDivisionByZero = "Runtime error 200: division by zero\r\n";
const std::string kOverflow = "Runtime error 205: floating-point overflow\r\n";
const std::string kInvalidOperation = "Runtime error 207: invalid floating-point operation\r\n";

const std::string kFitFailure =
    " This shouldn't happen, please e-mail the zonal maintainers "
    "<zonal@users.noreply.example>\r\n";

std::string BadReal(const std::string& token) { return "Bad REAL input:  \"" + token + "\"\r\n"; }

std::string ExampleFile(const std::string& name) {
  return ReadFileBytes(std::filesystem::path(ZONAL_SOURCE_DIR) / "examples" / name);
}

std::set<std::string> FilesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A remark line, without its line end: "mirror.txt[:LINE]: note|warning|error: ..."
// with LINE a number from 1.
bool IsRemark(const std::string& line) {
  std::size_t at = std::strlen(kMeasurementFile);
  if (line.compare(0, at, kMeasurementFile) != 0) return false;
  if (line.compare(at, 1, ":") == 0 && at + 1 < line.size() && line[at + 1] >= '1' &&
      line[at + 1] <= '9') {
    at = line.find_first_not_of("0123456789", at + 1);
    if (at == std::string::npos) return false;
  }
  for (const char* severity : {": note: ", ": warning: ", ": error: "}) {
    if (line.compare(at, std::strlen(severity), severity) == 0) return true;
  }
  return false;
}

// Standard error holds nothing but the program's remarks about the file, one
// line each (a sanitizer report would be anything else), and a run that the
// program ends with a message of its own (status 1) or the source-line error
// (106) has said where and why in an error remark last.
void ExpectOnlyRemarks(const ProgramRun& run) {
  std::string last;
  std::size_t start = 0;
  while (start < run.err.size()) {
    const std::size_t end = run.err.find("\r\n", start);
    const std::string line = run.err.substr(start, end - start);
    if (end == std::string::npos || !IsRemark(line) ||
        line.find_first_of("\r\n") != std::string::npos) {
      ADD_FAILURE() << "not a remark of the program on standard error: " << run.err.substr(start);
      return;
    }
    last = line;
    start = end + 2;
  }
  if (run.exitStatus == 1 || run.exitStatus == 106) {
    EXPECT_NE(last.find(": error: "), std::string::npos) << "no error remark: " << run.err;
  }
}

// Runs the program with `options` on the measurement file in `dir` with
// standard input at its end at once, so that both waits for Enter return, and
// checks what every run must satisfy. A fileSizeBytes other than 0 limits the
// files it writes. The exports say the same time in every run.
ProgramRun RunBoundedInDirectory(const ScratchDirectory& dir,
                                 const std::vector<std::string>& options = {},
                                 unsigned long long fileSizeBytes = 0) {
  RunLimits limits;
  limits.timeoutMs = kTimeoutMs;
  limits.addressSpaceBytes = kAddressSpaceBytes;
  limits.fileSizeBytes = fileSizeBytes;
  std::vector<std::string> arguments = options;
  arguments.push_back(kMeasurementFile);
  ProgramRun run =
      RunProgram(ZonalBinary(), arguments, dir.path(), "", {"SOURCE_DATE_EPOCH=0"}, limits);
  EXPECT_FALSE(run.timedOut) << "still running after " << kTimeoutMs << " ms";
  ExpectOnlyRemarks(run);
  EXPECT_LT(run.maxResidentKb, kMaxResidentKb);
  return run;
}

// RunBoundedInDirectory on `file`, written into `dir` first.
ProgramRun RunBounded(const ScratchDirectory& dir, const std::string& file,
                      const std::vector<std::string>& options = {}) {
  dir.Write(kMeasurementFile, file);
  return RunBoundedInDirectory(dir, options);
}

// A complete run: both waits, the summary before the plot and again after it,
// and the plot file and the picture written.
void ExpectCompleteRun(const ProgramRun& run, const ScratchDirectory& dir) {
  EXPECT_EQ(run.exitStatus, 0);
  const std::string prompt = "Hit <Enter> for mirror deviation plot> ";
  const std::string lastLine = "Plot file:  MIRROR.GGP.\r\n";
  std::size_t first = run.out.find(lastLine);
  EXPECT_NE(run.out.find(prompt), std::string::npos);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(run.out.find(lastLine, first + 1), std::string::npos) << "summary printed once only";
  EXPECT_EQ(run.out.substr(run.out.size() - lastLine.size()), lastLine);
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{kMeasurementFile, kPlotFile, kPicture}));
}

// --- Files that end the run before the plot file --------------------------

struct FailureCase {
  const char* name;
  std::string (*file)();  // made on demand: some rows are megabytes long
  std::string out;        // all of standard output
  int exitStatus;
  // When set, the measurement file is a link to this device instead.
  const char* device = nullptr;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class HostileFileTest : public ::testing::TestWithParam<FailureCase> {};

// The measurement file of the case in dir.
void PlaceMeasurementFile(const FailureCase& c, const std::string& file,
                          const ScratchDirectory& dir) {
  if (c.device != nullptr) {
    std::filesystem::create_symlink(c.device, dir.path() / kMeasurementFile);
  } else {
    dir.Write(kMeasurementFile, file);
  }
}

TEST_P(HostileFileTest, EndsWithItsLineAndStatusAndLeavesTheDirectoryAlone) {
  const FailureCase& c = GetParam();
  if (c.device != nullptr && !std::filesystem::exists(c.device)) GTEST_SKIP() << "no " << c.device;
  const std::string file = c.file();
  {
    SCOPED_TRACE("no plot file before");
    ScratchDirectory dir;
    PlaceMeasurementFile(c, file, dir);
    ProgramRun run = RunBoundedInDirectory(dir);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{kMeasurementFile});
  }
  {
    SCOPED_TRACE("an earlier plot file");
    ScratchDirectory dir;
    dir.Write(kPlotFile, kEarlierPlotFile);
    PlaceMeasurementFile(c, file, dir);
    ProgramRun run = RunBoundedInDirectory(dir);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.exitStatus, c.exitStatus);
    EXPECT_EQ(dir.Read(kPlotFile), kEarlierPlotFile);
    EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{kMeasurementFile, kPlotFile}));
  }
}

constexpr std::size_t kTenMegabytes = 10u << 20;
// A line far longer than any text the program keeps (255 characters), in a
// file that stays within the bound on the size of a measurement file.
constexpr std::size_t kLongLine = 1000000;
constexpr std::size_t kFileBound = std::size_t(1) << 20;
const std::string kPastTheBound = "Input error:  measurement file above 1048576 bytes.\r\n";

std::string AllByteValues() {
  std::string bytes;
  for (int round = 0; round < 4; ++round) {
    for (int c = 0; c < 256; ++c) bytes += char(c);
  }
  return bytes;
}

std::string MillionZoneLines() {
  std::string file = Header("600");
  for (int i = 1; i <= 1000000; ++i) file += std::to_string(i) + " 2438.5\r\n";
  return file;
}

// Every line carries a Ctrl-Z after its text, as some editors leave them:
// the first one ends the file, in the title line.
std::string CtrlZInEachLine() {
  std::string file;
  for (const char* line : {"t", "100", "F", "0", "r x", "10 1000", "20 1000"}) {
    file += std::string(line) + "\x1a\r\n";
  }
  return file;
}

// Readings of 0 put the located point on the surface point where the march
// starts (height 0 at the inner radius), so the first evaluation of the
// surface equation divides by X - z = 0: by a non-zero r - Y with a central
// hole (division by zero), by r - Y = 0 on the axis without one (0/0, an
// invalid operation). The fit of readings that are all 0 is exactly 0. The
// poor man's caustic test divides 1 + u^2 by X - z, so it divides by zero
// with or without a hole (with a hole the march towards the rim starts on
// the axis). The fixed-source Foucault and caustic formulas on the axis have
// s1 = |X - z| = 0 and r = 0, so numerator and denominator are both 0; the
// fixed-source poor man's caustic test has d = (X - z) m = 0 and divides 1 by
// it.
std::string ZeroReadings(const std::string& parameterLine, const std::string& test,
                         const std::string& source) {
  const std::string zone = test == "C" ? " 0 0\r\n" : " 0\r\n";
  return Header(parameterLine, test, source) + "25" + zone + "40" + zone;
}

std::string TwoZones(const std::string& parameterLine) {
  return Header(parameterLine) + "10 1000\r\n20 1000.1\r\n";
}

const std::string kTooLarge = "Input error:  mirror diameter above 5000 mm.\r\n";

// Moving-source Foucault readings of paraboloids: each zone's normal meets the
// axis at R + r^2 / (2R). The largest mirror, 5000 mm (a 2501-point grid), with
// R = 20000 mm; and a 10 mm one with R = 1000 mm, whose plot file is smaller
// than its picture.
std::string LargestMirror() {
  return Header("5000") + "500 20006.25\r\n1500 20056.25\r\n2400 20144\r\n";
}
std::string TinyMirror() { return Header("10") + "2 1000.002\r\n4 1000.008\r\n"; }

const std::string kEchoFixed = kEchoT + "Fixed-source ";
const std::string kEchoMoving = kEchoT + "Moving-source ";

std::string OnlyDigits(std::size_t count) { return std::string(count, '7'); }

// The 8-inch example with its title lengthened so that the file has `size`
// bytes; the title read is its first 255 characters.
std::string FileOfSize(std::size_t size) {
  const std::string example = ExampleFile("foucault-8inch.txt");
  const std::string rest = example.substr(example.find("\r\n"));
  return std::string(size - rest.size(), 'T') + rest;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFileTest,
    ::testing::Values(
        FailureCase{"EmptyFile", [] { return std::string(); }, "\r\n\r\n" + kOnlyTests, 1},
        FailureCase{"OnlyATitle", [] { return std::string("a title\r\n"); },
                    Echo("a title") + kOnlyTests, 1},
        FailureCase{"OnlyATitleWithoutItsLineEnd", [] { return std::string("a title"); },
                    Echo("a title") + kOnlyTests, 1},
        // NUL bytes in the first line are what UTF-16 text looks like byte
        // by byte: nothing is echoed.
        FailureCase{"BinaryBytes", AllByteValues,
                    "Input error:  UTF-16 text; save the file as plain text (ASCII or UTF-8).\r\n",
                    1},
        // After a title line, line 2 is bytes 0 to 9 (the line feed 10 ends
        // it), whose token ends at the tab.
        FailureCase{"BinaryBytesAfterATitle", [] { return "t\r\n" + AllByteValues(); },
                    kEchoT + BadReal(std::string("\0\x01\x02\x03\x04\x05\x06\x07\x08", 9)), 1},
        FailureCase{"NulInsideTheDiameter",
                    [] { return Header(std::string("203.2\0 50", 9)) + "10 1\r\n20 2\r\n"; },
                    kEchoT + BadReal(std::string("203.2\0", 6)), 1},
        FailureCase{
            "NulInsideAZoneReading",
            [] { return Header("203.2") + std::string("20 2438\0.5\r\n", 12) + "45 2439\r\n"; },
            kEchoMovingFoucault + BadReal(std::string("2438\0.5", 7)), 1},
        // A token longer than a text never converts.
        FailureCase{"MegabyteSourceNumber",
                    [] {
                      return Lines({"t", "100", "F", OnlyDigits(kLongLine), "h", "10 1", "20 2"});
                    },
                    kEchoT + kBadNumberOnSourceLine, 106},
        // Only the first 255 blanks are kept, and a token of blanks is empty.
        FailureCase{
            "MegabyteZoneLineOfBlanks",
            [] { return Header("100") + "10 1000\r\n" + std::string(kLongLine, ' ') + "\r\n"; },
            kEchoMovingFoucault + BadReal(""), 1},
        // The same lines ten times as long take the file past its bound while
        // they are read.
        FailureCase{
            "TenMegabyteSourceNumber",
            [] {
              return Lines({"t", "100", "F", OnlyDigits(kTenMegabytes), "h", "10 1", "20 2"});
            },
            kEchoT + kPastTheBound, 1},
        FailureCase{
            "TenMegabyteZoneLineOfBlanks",
            [] { return Header("100") + "10 1000\r\n" + std::string(kTenMegabytes, ' ') + "\r\n"; },
            kEchoMovingFoucault + kPastTheBound, 1},
        // A valid file one byte past the bound (a long title): refused when
        // the last byte is reached, after the lines read before it.
        FailureCase{"ValidFileOneBytePastTheBound", [] { return FileOfSize(kFileBound + 1); },
                    Echo(std::string(255, 'T')) + "Moving-source Foucault\r\n" + kPastTheBound, 1},
        // A device that never ends: the title line never ends either.
        FailureCase{"DeviceThatNeverEnds", [] { return std::string(); }, kPastTheBound, 1,
                    "/dev/zero"},
        FailureCase{"MillionZoneLines", MillionZoneLines,
                    kEchoT + "Moving-source Foucault\r\nInput error:  more than 250 zones.\r\n", 1},
        FailureCase{"CtrlZInEachLine", CtrlZInEachLine, kEchoT + kOnlyTests, 1},
        FailureCase{"CtrlZFirst", [] { return std::string("\x1a") + Header("100"); },
                    "\r\n\r\n" + kOnlyTests, 1},
        FailureCase{"DiameterOverflows", [] { return Header("1e5000") + "10 1\r\n20 2\r\n"; },
                    kEchoT + BadReal("1e5000"), 1},
        FailureCase{"InnerDiameterOverflows",
                    [] { return Header("100 1e5000") + "10 1\r\n20 2\r\n"; },
                    kEchoT + BadReal("1e5000"), 1},
        FailureCase{"ZoneReadingOverflows", [] { return Header("100") + "10 1e5000\r\n20 2\r\n"; },
                    kEchoMovingFoucault + BadReal("1e5000"), 1},
        FailureCase{"SourceOverflows", [] { return Header("100", "F", "1e5000") + "10 1\r\n"; },
                    kEchoT + kBadNumberOnSourceLine, 106},
        FailureCase{"ZoneRadiusUnderflowsToZero",
                    [] { return Header("100") + "1e-5000 1000\r\n20 1000\r\n"; },
                    kEchoMovingFoucault + kRepeated, 1},

        // Geometry refused before any fit, in hostile forms.
        FailureCase{"EnormousDiameter", [] { return TwoZones("1e4000"); },
                    kEchoMovingFoucault + kTooLarge, 1},
        // Every zone inside the hole: nothing of the glass outside it was read.
        FailureCase{
            "EveryZoneInsideTheHole", [] { return TwoZones("200 60"); },
            kEchoMovingFoucault + "Input error:  every zone lies inside the central hole.\r\n", 1},
        // The first 255 digits are read: 7.77...e254.
        FailureCase{"MegabyteDiameter", [] { return TwoZones(OnlyDigits(kLongLine)); },
                    kEchoMovingFoucault + kTooLarge, 1},
        FailureCase{"TenMegabyteDiameter", [] { return TwoZones(OnlyDigits(kTenMegabytes)); },
                    kEchoT + kPastTheBound, 1},
        FailureCase{"DiameterUnderflowsToMinusZero", [] { return TwoZones("-1e-5000"); },
                    kEchoMovingFoucault + "Input error:  mirror diameter must be above 0.\r\n", 1},
        FailureCase{"ZoneFarBeyondTheEdge",
                    [] { return Header("100") + "10 1000\r\n1e4000 1000.6\r\n"; },
                    kEchoMovingFoucault +
                        "Input error:  zone radius 1.00000000000000000E+4000 lies 1 mm or more "
                        "beyond the mirror edge.\r\n",
                    1},

        // Readings whose model divides by zero at the first evaluation.
        FailureCase{"MovingFoucaultZeroReadingsOnTheAxis",
                    [] { return ZeroReadings("100", "F", "0"); },
                    kEchoMoving + "Foucault\r\n" + kInvalidOperation, 207},
        FailureCase{"MovingFoucaultZeroReadingsAtAHole",
                    [] { return ZeroReadings("100 40", "F", "0"); },
                    kEchoMoving + "Foucault\r\n" + kDivisionByZero, 200},
        FailureCase{"MovingCausticZeroReadingsOnTheAxis",
                    [] { return ZeroReadings("100", "C", "0"); },
                    kEchoMoving + "caustic\r\n" + kInvalidOperation, 207},
        FailureCase{"MovingCausticZeroReadingsAtAHole",
                    [] { return ZeroReadings("100 40", "C", "0"); },
                    kEchoMoving + "caustic\r\n" + kDivisionByZero, 200},
        FailureCase{"MovingPoorMansZeroReadings", [] { return ZeroReadings("100", "P", "0"); },
                    kEchoMoving + "poor-man\r\n" + kDivisionByZero, 200},
        FailureCase{"MovingPoorMansZeroReadingsWithAHole",
                    [] { return ZeroReadings("100 40", "P", "0"); },
                    kEchoMoving + "poor-man\r\n" + kDivisionByZero, 200},
        FailureCase{"FixedFoucaultZeroReadingsOnTheAxis",
                    [] { return ZeroReadings("100", "F", "1000"); },
                    kEchoFixed + "Foucault\r\n" + kInvalidOperation, 207},
        FailureCase{"FixedCausticZeroReadingsOnTheAxis",
                    [] { return ZeroReadings("100", "C", "1000"); },
                    kEchoFixed + "caustic\r\n" + kInvalidOperation, 207},
        FailureCase{"FixedPoorMansZeroReadings", [] { return ZeroReadings("100", "P", "1000"); },
                    kEchoFixed + "poor-man\r\n" + kDivisionByZero, 200},
        FailureCase{"FixedPoorMansZeroReadingsWithAHole",
                    [] { return ZeroReadings("100 40", "P", "1000"); },
                    kEchoFixed + "poor-man\r\n" + kDivisionByZero, 200},
        // Readings that underflow to 0 on conversion are readings of 0.
        FailureCase{"ZoneReadingsUnderflowToZero",
                    [] { return Header("100 40") + "25 1e-5000\r\n40 -1e-5000\r\n"; },
                    kEchoMovingFoucault + kDivisionByZero, 200},
        // The fit's right-hand sides sum zone abscissa times reading; with
        // readings near the largest extended number and abscissae of 20 and
        // 45 their total exceeds it, whatever the order of the sums.
        FailureCase{"ReadingsNearTheLargestNumber",
                    [] { return Header("100") + "20 1e4932\r\n45 1e4932\r\n"; },
                    kEchoMovingFoucault + kOverflow, 205},
        // The lateral readings are fitted in r^3, which underflows to 0 for
        // zones this close to the axis: both carry weight 0, and after the
        // first coefficient is pinned the second pivot of the normal matrix
        // is 0, so the matrix is not positive definite.
        FailureCase{"CausticZonesATinyDistanceFromTheAxis",
                    [] { return Header("100", "C") + "1e-2000 1000 0\r\n2e-2000 1000 0\r\n"; },
                    kEchoMoving + "caustic\r\n" + kFitFailure, 1},
        // A fixed source at the vertex of the mirror, on its surface: the
        // first evaluation sees the source at distance 1e-9 and makes the
        // curvature enormous, the slope grows past 2^32 within a step, and
        // v^2 - q^2 (v^2 times the squared cosine of the angle of incidence)
        // is lost to cancellation and comes out negative under the root.
        FailureCase{"FixedPoorMansSourceOnTheMirrorVertex",
                    [] { return Header("100", "P", "1e-9") + "25 1000.16\r\n40 1000.4\r\n"; },
                    kEchoFixed + "poor-man\r\n" + kInvalidOperation, 207}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

// --- Valid files in hostile forms -----------------------------------------
// Each variant must give exactly the run of its plain reference: the same
// console transcript, exit status, plot file and picture.

struct SameRunCase {
  std::string name;
  std::string reference;
  std::string variant;
  bool complete = true;  // the reference is a complete run, else it ends with a message
};

void ExpectSameRun(const SameRunCase& c) {
  SCOPED_TRACE(c.name);
  ScratchDirectory referenceDir;
  ProgramRun reference = RunBounded(referenceDir, c.reference);
  if (c.complete) {
    ExpectCompleteRun(reference, referenceDir);
  } else {
    EXPECT_EQ(reference.exitStatus, 1);
  }
  ScratchDirectory variantDir;
  variantDir.Write(kPlotFile, kEarlierPlotFile);
  ProgramRun variant = RunBounded(variantDir, c.variant);
  EXPECT_EQ(variant.out, reference.out);
  EXPECT_EQ(variant.exitStatus, reference.exitStatus);
  // The variant's directory held an earlier plot file: a run that writes one
  // replaces it, a run that stops before leaves it as it was.
  std::set<std::string> expectedFiles = FilesIn(referenceDir.path());
  expectedFiles.insert(kPlotFile);
  EXPECT_EQ(FilesIn(variantDir.path()), expectedFiles);
  if (referenceDir.Exists(kPlotFile)) {
    EXPECT_EQ(variantDir.Read(kPlotFile), referenceDir.Read(kPlotFile));
    EXPECT_EQ(variantDir.Read(kPicture), referenceDir.Read(kPicture));
  } else {
    EXPECT_EQ(variantDir.Read(kPlotFile), kEarlierPlotFile);
  }
}

std::string WithLineEnds(const std::string& crlfFile, const std::vector<std::string>& ends) {
  std::string out;
  std::size_t line = 0;
  std::size_t start = 0;
  for (std::size_t end = crlfFile.find("\r\n"); end != std::string::npos;
       end = crlfFile.find("\r\n", start)) {
    out += crlfFile.substr(start, end - start) + ends[line++ % ends.size()];
    start = end + 2;
  }
  return out + crlfFile.substr(start);
}

const char* const kExamples[] = {"foucault-8inch.txt", "caustic-fixed.txt",
                                 "poorman-moving-hole.txt"};

TEST(HostileFormTest, LineEndsOfEveryKindReadAsCarriageReturnLineFeed) {
  for (const char* example : kExamples) {
    const std::string crlf = ExampleFile(example);
    ASSERT_NE(crlf.find("\r\n"), std::string::npos) << example;
    ExpectSameRun({std::string(example) + " CR only", crlf, WithLineEnds(crlf, {"\r"})});
    ExpectSameRun({std::string(example) + " LF only", crlf, WithLineEnds(crlf, {"\n"})});
    ExpectSameRun(
        {std::string(example) + " mixed", crlf, WithLineEnds(crlf, {"\n", "\r\n", "\r"})});
  }
}

TEST(HostileFormTest, CtrlZInAnyLineEndsTheFileThere) {
  // Five header lines, then four zones: from line 7 on the file holds the two
  // zones a reduction needs.
  constexpr std::size_t kFirstCompleteLine = 7;
  const std::string crlf = ExampleFile("foucault-8inch.txt");
  std::size_t lineNumber = 1;
  for (std::size_t end = crlf.find("\r\n"); end != std::string::npos;
       end = crlf.find("\r\n", end + 2), ++lineNumber) {
    const std::string prefix = crlf.substr(0, end);
    ExpectSameRun({"Ctrl-Z after the text of line " + std::to_string(lineNumber), prefix,
                   prefix + "\x1a" + crlf.substr(end), lineNumber >= kFirstCompleteLine});
  }
}

TEST(HostileFormTest, OverlongLinesAreCutAndTheirRestIgnored) {
  const std::string example = ExampleFile("foucault-8inch.txt");
  const std::size_t titleEnd = example.find("\r\n");
  const std::string rest = example.substr(titleEnd);
  ExpectSameRun(
      {"title of 1 MB", std::string(255, 'T') + rest, std::string(kLongLine, 'T') + rest});
  // A comment after the readings of a zone line, of any length.
  const std::string lastZone = "95 2440.251";
  const std::size_t zone = example.find(lastZone);
  ASSERT_NE(zone, std::string::npos);
  const std::string withComment = example.substr(0, zone + lastZone.size()) + " " +
                                  std::string(kLongLine, 'c') +
                                  example.substr(zone + lastZone.size());
  ExpectSameRun({"zone line with a 1 MB comment", example, withComment});
}

TEST(HostileFormTest, SourceNumberEndsAtAnyControlCharacter) {
  const std::string example = ExampleFile("foucault-fixed.txt");
  const std::string sourceLine = "\r\n2000\r\n";
  const std::size_t source = example.find(sourceLine);
  ASSERT_NE(source, std::string::npos);
  const std::string before = example.substr(0, source + 6);
  const std::string after = example.substr(source + 6);
  ExpectSameRun(
      {"NUL after the source distance", example, before + std::string("\0 1e9999", 8) + after});
  ExpectSameRun({"Ctrl-A after the source distance", example, before + "\x01junk" + after});
}

TEST(HostileFormTest, SourceDistanceThatUnderflowsIsAMovingSource) {
  const std::string example = ExampleFile("foucault-8inch.txt");
  const std::string sourceLine = "\r\n0\r\n";
  const std::size_t source = example.find(sourceLine);
  ASSERT_NE(source, std::string::npos);
  ExpectSameRun({"source 1e-5000", example,
                 example.substr(0, source + 2) + "1e-5000" + example.substr(source + 3)});
}

TEST(HostileFormTest, InnerDiameterThatUnderflowsIsNoHole) {
  const std::string example = ExampleFile("foucault-moving.txt");
  const std::string parameterLine = "\r\n200 0\r\n";
  const std::size_t line = example.find(parameterLine);
  ASSERT_NE(line, std::string::npos);
  ExpectSameRun({"inner diameter -1e-5000", example,
                 example.substr(0, line + 6) + "-1e-5000" + example.substr(line + 7)});
}

// --- Valid files at the limits --------------------------------------------

struct CompleteCase {
  const char* name;
  std::string (*file)();
};

void PrintTo(const CompleteCase& c, std::ostream* os) { *os << c.name; }

class ValidAtTheLimitTest : public ::testing::TestWithParam<CompleteCase> {};

TEST_P(ValidAtTheLimitTest, RunsToTheEnd) {
  ScratchDirectory dir;
  ProgramRun run = RunBounded(dir, GetParam().file());
  ExpectCompleteRun(run, dir);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ValidAtTheLimitTest,
    ::testing::Values(
        // Moving-source Foucault readings of paraboloids: each zone's normal
        // meets the axis at R + r^2 / (2R).
        CompleteCase{"DiameterAtTheLimit", LargestMirror},
        // A measurement file of exactly the bound on its size.
        CompleteCase{"FileOfExactlyTheBound", [] { return FileOfSize(kFileBound); }},
        // The last zone less than 1 mm past the edge; R = 1000 mm.
        CompleteCase{"ZoneJustInsideOneMillimetrePastTheEdge",
                     [] { return Header("100") + "20 1000.2\r\n50.999 1001.30045\r\n"; }},
        // With a hole the fixed-source Foucault and caustic formulas keep a
        // non-zero denominator for readings of 0: (R0 - z) s1 = R0 b at the
        // start. The surface they give is absurd, but the file is valid.
        CompleteCase{"FixedFoucaultZeroReadingsAtAHole",
                     [] { return ZeroReadings("100 40", "F", "1000"); }},
        CompleteCase{"FixedCausticZeroReadingsAtAHole",
                     [] { return ZeroReadings("100 40", "C", "1000"); }},
        // A fixed source at the vertex, on the mirror surface: the reflected
        // ray must turn through nearly a right angle, so the slope starts
        // near 1, but no divisor of these formulas vanishes.
        CompleteCase{"FixedFoucaultSourceOnTheMirrorVertex",
                     [] { return Header("100", "F", "1e-9") + "25 1000.16\r\n40 1000.4\r\n"; }},
        CompleteCase{"FixedCausticSourceOnTheMirrorVertex",
                     [] {
                       return Header("100", "C", "1e-9") +
                              "25 1000.16 -0.0078\r\n40 1000.4 -0.032\r\n";
                     }},
        // The largest mirror with the most zones: the largest fit matrix and
        // grid at once. Moving-source caustic readings of a paraboloid with
        // R = 20000 mm: X = R + 3 r^2 / (2R), Y = -r^3 / R^2.
        CompleteCase{"LargestMirrorWithTheMostZones",
                     [] {
                       std::string file = Header("5000", "C");
                       constexpr long double kR = 20000.0L;
                       for (int i = 1; i <= 250; ++i) {
                         const long double r = 10.0L * i;
                         file += std::to_string(10 * i) + " " +
                                 std::to_string(kR + 1.5L * r * r / kR) + " " +
                                 std::to_string(-r * r * r / (kR * kR)) + "\r\n";
                       }
                       return file;
                     }},
        CompleteCase{"TwoHundredFiftyZones",
                     [] {
                       std::string file = Header("600");
                       for (int i = 1; i <= 250; ++i) {
                         file += std::to_string(i) + " 2438.5\r\n";
                       }
                       return file;
                     }}),
    [](const ::testing::TestParamInfo<CompleteCase>& p) { return std::string(p.param.name); });

// --- Sanitizer builds ---------------------------------------------------------

// A sanitizer ends a run with status 1 after its report unless told to abort,
// and 1 is the status of the program's own messages; the sanitized program
// carries its own default, which the sanitizer lists among its flags.
TEST(SanitizedProgramTest, ReportsAbortSoTheyCannotPassForAMessageOfTheProgram) {
  if (!kAddressSanitizer) GTEST_SKIP() << "not a sanitizer build";
  ScratchDirectory dir;
  ProgramRun run = RunProgram(ZonalBinary(), {}, dir.path(), "", {"ASAN_OPTIONS=help=1"});
  const std::string flag = "abort_on_error";
  const std::size_t at = run.err.find("\t" + flag + "\n");
  ASSERT_NE(at, std::string::npos) << run.err;
  const std::size_t end = run.err.find('\n', at + flag.size() + 2);
  EXPECT_NE(run.err.substr(at, end - at).find("(Current Value: true)"), std::string::npos)
      << run.err.substr(at, end - at);
}

// --- A plot file that cannot be written -------------------------------------

// Found before any work, as every output name of the run is.
TEST(HostileSurroundingsTest, PlotFileNameTakenByADirectoryEndsTheRunAtOnce) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir.path() / kPlotFile);
  dir.Write(kMeasurementFile, ExampleFile("foucault-8inch.txt"));
  ProgramRun run =
      RunProgram(ZonalBinary(), {kMeasurementFile}, dir.path(), "", {}, {kTimeoutMs, 0, 0});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "zonal: error: the plot file MIRROR.GGP: is a directory; nothing was written\r\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / kPlotFile));
  EXPECT_EQ(FilesIn(dir.path()), (std::set<std::string>{kMeasurementFile, kPlotFile}));
}

const std::string kEcho8Inch = Echo("8 inch f/6, second test") + "Moving-source Foucault\r\n";
const std::string kPrompt = "Hit <Enter> for mirror deviation plot> ";
const std::string kNoWindowLine = "Deviation plot saved as MIRROR.PNG.\r\n";
const std::string kEarlierPicture = "earlier picture";
const std::string kEarlierExport = "earlier export";

// A directory as a run finds it: the measurement file and earlier outputs.
void PrepareDirectory(const ScratchDirectory& dir, const std::string& file) {
  dir.Write(kMeasurementFile, file);
  dir.Write(kPlotFile, kEarlierPlotFile);
  dir.Write(kPicture, kEarlierPicture);
}

// The directory that options name with -o (--output-dir), made in dir, which
// a run needs to find.
void MakeOutputDirectory(const ScratchDirectory& dir, const std::vector<std::string>& options) {
  for (std::size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i] == "-o") std::filesystem::create_directories(dir.path() / options[i + 1]);
  }
}

// Every file under dir by its path from dir, with its bytes; something other
// than a regular file (a link, a FIFO) stands as a remark.
std::map<std::string, std::string> AllFiles(const ScratchDirectory& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    const std::string name = entry.path().lexically_relative(dir.path()).string();
    if (entry.is_directory()) continue;
    files[name] = entry.is_symlink() || !entry.is_regular_file() ? "(not a regular file)"
                                                                 : ReadFileBytes(entry.path());
  }
  return files;
}

// The files of a directory (AllFiles) are the expected ones, by name and
// bytes; a failure names the files, not their contents.
void ExpectSameFiles(const std::map<std::string, std::string>& files,
                     const std::map<std::string, std::string>& expected) {
  for (const auto& [name, bytes] : expected) {
    const auto found = files.find(name);
    if (found == files.end()) {
      ADD_FAILURE() << name << " missing";
    } else if (found->second != bytes) {
      ADD_FAILURE() << name << " holds " << found->second.size() << " bytes other than the "
                    << bytes.size() << " expected";
    }
  }
  for (const auto& entry : files) {
    if (expected.count(entry.first) == 0) ADD_FAILURE() << entry.first << " left behind";
  }
}

// What a complete run of a file writes.
struct Outputs {
  std::string transcript;
  std::string plot;
  std::string picture;
  std::map<std::string, std::string> files;  // all of them, AllFiles
};

Outputs ReferenceRun(const std::string& file, const std::vector<std::string>& options = {}) {
  ScratchDirectory dir;
  MakeOutputDirectory(dir, options);
  ProgramRun run = RunBounded(dir, file, options);
  EXPECT_EQ(run.exitStatus, 0) << run.out;
  return {run.out, dir.Read(kPlotFile), dir.Read(kPicture), AllFiles(dir)};
}

// The files of dir that are neither given nor the two outputs.
std::set<std::string> OtherFiles(const ScratchDirectory& dir, std::set<std::string> given) {
  given.insert({kPlotFile, kPicture});
  std::set<std::string> others;
  for (const std::string& name : FilesIn(dir.path())) {
    if (given.count(name) == 0) others.insert(name);
  }
  return others;
}

// --- A link at an output name ------------------------------------------------
// A link to a file, or a dangling one, at any name a run writes (MIRROR.GGP,
// MIRROR.PNG, each export, and each of them in an output directory) is
// replaced by the new file; what it leads to is neither written nor created.
// (A FIFO or a device is written into: tests/cli/output_set_test.cpp.)

struct OutputName {
  const char* name;
  std::vector<std::string> options;
  const char* output;  // the path from the run's directory
};

const OutputName kOutputNames[] = {
    {"PlotFile", {}, kPlotFile},
    {"Picture", {}, kPicture},
    {"Report", {"--report", "r.html"}, "r.html"},
    {"Json", {"--json", "r.json"}, "r.json"},
    {"Csv", {"--csv", "r.csv"}, "r.csv"},
    {"Wavefront", {"--wft", "r.wft"}, "r.wft"},
    {"PlotFileInOutputDirectory", {"-o", "out"}, "out/MIRROR.GGP"},
    {"PictureInOutputDirectory", {"-o", "out"}, "out/MIRROR.PNG"},
    {"JsonInOutputDirectory", {"-o", "out", "--json", "r.json"}, "out/r.json"},
};

enum class AtTheName { linkToAFile, danglingLink };

const char* NameOf(AtTheName what) {
  switch (what) {
    case AtTheName::linkToAFile:
      return "LinkToAFile";
    case AtTheName::danglingLink:
      return "DanglingLink";
  }
  return "";
}

void PrintTo(const OutputName& o, std::ostream* os) { *os << o.name; }
void PrintTo(AtTheName what, std::ostream* os) { *os << NameOf(what); }

using OutputNameCase = std::tuple<OutputName, AtTheName>;

class OutputNameTest : public ::testing::TestWithParam<OutputNameCase> {};

TEST_P(OutputNameTest, IsReplacedByTheNewFile) {
  const auto& [output, what] = GetParam();
  const std::string file = ExampleFile("foucault-8inch.txt");
  const Outputs reference = ReferenceRun(file, output.options);
  ScratchDirectory dir;
  ScratchDirectory elsewhere;
  MakeOutputDirectory(dir, output.options);
  const std::filesystem::path at = dir.path() / output.output;
  switch (what) {
    case AtTheName::linkToAFile:
      elsewhere.Write("victim", kEarlierPlotFile);
      std::filesystem::create_symlink(elsewhere.path() / "victim", at);
      break;
    case AtTheName::danglingLink:
      std::filesystem::create_symlink(elsewhere.path() / "target", at);
      break;
  }
  ProgramRun run = RunBounded(dir, file, output.options);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, reference.transcript);
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(at)));
  // Every file as a run in an empty directory leaves it, and no other.
  ExpectSameFiles(AllFiles(dir), reference.files);
  EXPECT_EQ(elsewhere.Read("victim"), what == AtTheName::linkToAFile ? kEarlierPlotFile : "");
  EXPECT_FALSE(elsewhere.Exists("target"));
}

INSTANTIATE_TEST_SUITE_P(Names, OutputNameTest,
                         ::testing::Combine(::testing::ValuesIn(kOutputNames),
                                            ::testing::Values(AtTheName::linkToAFile,
                                                              AtTheName::danglingLink)),
                         [](const ::testing::TestParamInfo<OutputNameCase>& p) {
                           return std::string(std::get<0>(p.param).name) +
                                  NameOf(std::get<1>(p.param));
                         });

// --- A file-size limit and a full file system --------------------------------
// A write that fails is a runtime error with the system's number, and every
// output keeps its earlier file, the ones complete before the failure too (the
// outputs of a run are one set); no temporary file is left.

constexpr int kFileTooLarge = 27;  // EFBIG
constexpr int kNoSpaceLeft = 28;   // ENOSPC

struct FileSizeCase {
  const char* name;
  std::string (*file)();
  std::vector<std::string> options;
  unsigned long long limit;
  const char* failing;  // the output that does not fit
};

void PrintTo(const FileSizeCase& c, std::ostream* os) { *os << c.name; }

class FileSizeLimitTest : public ::testing::TestWithParam<FileSizeCase> {};

TEST_P(FileSizeLimitTest, IsARuntimeErrorThatKeepsTheEarlierFile) {
  const FileSizeCase& c = GetParam();
  const std::string failing = c.failing;
  const Outputs reference = ReferenceRun(c.file(), c.options);
  ASSERT_GT(reference.files.at(failing).size(), c.limit);
  const bool isExport = failing != kPlotFile && failing != kPicture;
  ScratchDirectory dir;
  PrepareDirectory(dir, c.file());
  if (isExport) dir.Write(failing, kEarlierExport);
  ProgramRun run = RunBoundedInDirectory(dir, c.options, c.limit);
  const std::string error = "Runtime error 27: writing " + failing + ": File too large\r\n";
  EXPECT_EQ(run.exitStatus, kFileTooLarge);
  if (failing == kPlotFile) {
    EXPECT_EQ(run.out, kEcho8Inch + error);
    EXPECT_EQ(dir.Read(kPlotFile), kEarlierPlotFile);
  } else if (failing == kPicture) {
    const std::size_t prompt = reference.transcript.find(kPrompt);
    ASSERT_NE(prompt, std::string::npos);
    EXPECT_EQ(run.out, reference.transcript.substr(0, prompt + kPrompt.size()) + error);
    EXPECT_EQ(dir.Read(kPlotFile), kEarlierPlotFile);
  } else {
    // The exports are written after everything the run prints.
    EXPECT_EQ(run.out, reference.transcript + error);
    EXPECT_EQ(dir.Read(kPlotFile), kEarlierPlotFile);
    const std::string exported = dir.Read(failing);
    EXPECT_TRUE(exported == kEarlierExport) << failing << " of " << exported.size() << " bytes";
  }
  EXPECT_EQ(dir.Read(kPicture), kEarlierPicture);
  EXPECT_EQ(OtherFiles(dir, {kMeasurementFile, failing}), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FileSizeLimitTest,
    ::testing::Values(
        // The 8-inch example's plot file has some 8 KB.
        FileSizeCase{
            "PlotFile", [] { return ExampleFile("foucault-8inch.txt"); }, {}, 4096, kPlotFile},
        // The tiny mirror's plot file (some 4 KB) fits, its picture (some
        // 7 KB) does not.
        FileSizeCase{"Picture", TinyMirror, {}, 5000, kPicture},
        // The 8-inch example's plot file and picture fit, its wavefront grid
        // (some 1.4 MB) does not.
        FileSizeCase{"Export",
                     [] { return ExampleFile("foucault-8inch.txt"); },
                     {"--wft", "r.wft"},
                     65536,
                     "r.wft"}),
    [](const ::testing::TestParamInfo<FileSizeCase>& p) { return std::string(p.param.name); });

// A file system of the test's own, filled up by the test.
constexpr std::size_t kSmallFileSystem = 1 << 20;

TEST(FullFileSystemTest, PlotFileThatDoesNotFitIsARuntimeErrorAndKeepsTheEarlierOne) {
  ScratchDirectory dir;
  PrivateTmpfs fileSystem(dir.path(), kSmallFileSystem);
  if (!fileSystem.mounted()) GTEST_SKIP() << fileSystem.why();
  PrepareDirectory(dir, ExampleFile("foucault-8inch.txt"));
  ASSERT_TRUE(fileSystem.Fill(dir.path() / "filler"));
  ProgramRun run = RunBoundedInDirectory(dir);
  EXPECT_EQ(run.out,
            kEcho8Inch + "Runtime error 28: writing MIRROR.GGP: No space left on device\r\n");
  EXPECT_EQ(run.exitStatus, kNoSpaceLeft);
  EXPECT_EQ(dir.Read(kPlotFile), kEarlierPlotFile);
  EXPECT_EQ(dir.Read(kPicture), kEarlierPicture);
  EXPECT_EQ(OtherFiles(dir, {kMeasurementFile, "filler"}), std::set<std::string>{});
}

TEST(FullFileSystemTest, PictureThatDoesNotFitIsARuntimeErrorAfterTheSummary) {
  const std::string file = ExampleFile("foucault-8inch.txt");
  const Outputs reference = ReferenceRun(file);
  ScratchDirectory dir;
  PrivateTmpfs fileSystem(dir.path(), kSmallFileSystem);
  if (!fileSystem.mounted()) GTEST_SKIP() << fileSystem.why();
  PrepareDirectory(dir, file);
  RunningProgram zonal(ZonalBinary(), {kMeasurementFile}, dir.path());
  // The plot file is complete by the first wait, held for the picture; then
  // the disk fills up.
  ASSERT_TRUE(zonal.AwaitOutput(kPrompt, std::chrono::milliseconds(kTimeoutMs)));
  ASSERT_TRUE(fileSystem.Fill(dir.path() / "filler"));
  zonal.CloseInput();
  EXPECT_EQ(zonal.WaitForExit(std::chrono::milliseconds(kTimeoutMs)), kNoSpaceLeft);
  const std::size_t prompt = reference.transcript.find(kPrompt);
  EXPECT_EQ(zonal.out(), reference.transcript.substr(0, prompt + kPrompt.size()) +
                             "Runtime error 28: writing MIRROR.PNG: No space left on device\r\n");
  EXPECT_EQ(zonal.err(), "");
  EXPECT_EQ(dir.Read(kPlotFile), kEarlierPlotFile);
  EXPECT_EQ(dir.Read(kPicture), kEarlierPicture);
  EXPECT_EQ(OtherFiles(dir, {kMeasurementFile, "filler"}), std::set<std::string>{});
}

// The exports of a run and its two files are one set: a disk that fills up
// in the middle leaves the earlier report and wavefront grid together with
// the earlier plot file and picture, never a mix of two runs.
TEST(FullFileSystemTest, ExportsThatDoNotFitLeaveEveryEarlierFileOfTheSet) {
  ScratchDirectory dir;
  PrivateTmpfs fileSystem(dir.path(), kSmallFileSystem);
  if (!fileSystem.mounted()) GTEST_SKIP() << fileSystem.why();
  PrepareDirectory(dir, ExampleFile("foucault-8inch.txt"));
  dir.Write("r.html", kEarlierExport);
  dir.Write("r.wft", kEarlierExport);
  RunningProgram zonal(ZonalBinary(), {"--report", "r.html", "--wft", "r.wft", kMeasurementFile},
                       dir.path());
  ASSERT_TRUE(zonal.AwaitOutput(kPrompt, std::chrono::milliseconds(kTimeoutMs)));
  ASSERT_TRUE(fileSystem.Fill(dir.path() / "filler"));
  zonal.CloseInput();
  EXPECT_EQ(zonal.WaitForExit(std::chrono::milliseconds(kTimeoutMs)), kNoSpaceLeft);
  EXPECT_EQ(dir.Read(kPlotFile), kEarlierPlotFile);
  EXPECT_EQ(dir.Read(kPicture), kEarlierPicture);
  EXPECT_EQ(dir.Read("r.html"), kEarlierExport);
  EXPECT_EQ(dir.Read("r.wft"), kEarlierExport);
  EXPECT_EQ(OtherFiles(dir, {kMeasurementFile, "filler", "r.html", "r.wft"}),
            std::set<std::string>{});
}

// --- Runs cut short by a signal ----------------------------------------------
// The largest mirror takes long enough (some 0.15 s, more under the
// sanitizers) to be cut at several moments while MIRROR.GGP is being written,
// and then at each wait for Enter. Whatever the moment, the output names hold
// the earlier files, or, once the picture is complete, both whole new ones,
// byte for byte; the run ends by the signal; a signal that can be caught
// leaves no temporary file, and SIGKILL at most ones named for what they are.

struct Moment {
  const char* name;
  double fraction;  // of the time until the first wait, for a moment in the run
  int waits;        // 0: a moment in the run; 1, 2: at the first or second wait
};

const Moment kMoments[] = {
    {"at once", 0.0, 0},
    {"a fifth in", 0.2, 0},
    {"two fifths in", 0.4, 0},
    {"three fifths in", 0.6, 0},
    {"four fifths in", 0.8, 0},
    {"at the first wait", 0.0, 1},
    {"at the second wait", 0.0, 2},
};

class InterruptedRunTest : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedRunTest, LeavesEachOutputEarlierOrWholeNew) {
  using Clock = std::chrono::steady_clock;
  const int signal = GetParam();
  const auto limit = std::chrono::milliseconds(kTimeoutMs);
  const std::string file = LargestMirror();
  const Outputs reference = ReferenceRun(file);
  Clock::duration untilTheWait;
  {
    ScratchDirectory dir;
    dir.Write(kMeasurementFile, file);
    const Clock::time_point start = Clock::now();
    RunningProgram zonal(ZonalBinary(), {kMeasurementFile}, dir.path());
    ASSERT_TRUE(zonal.AwaitOutput(kPrompt, limit)) << zonal.out();
    untilTheWait = Clock::now() - start;
  }
  for (const Moment& moment : kMoments) {
    SCOPED_TRACE(moment.name);
    ScratchDirectory dir;
    PrepareDirectory(dir, file);
    RunningProgram zonal(ZonalBinary(), {kMeasurementFile}, dir.path());
    std::this_thread::sleep_for(
        std::chrono::duration_cast<Clock::duration>(untilTheWait * moment.fraction));
    if (moment.waits >= 1) {
      ASSERT_TRUE(zonal.AwaitOutput(kPrompt, limit));
    }
    if (moment.waits == 2) {
      ASSERT_TRUE(zonal.WriteInput("\n"));
      ASSERT_TRUE(zonal.AwaitOutput(kNoWindowLine, limit));
    }
    ASSERT_TRUE(zonal.Signal(signal));
    EXPECT_EQ(zonal.WaitForExit(limit), 128 + signal);
    const std::string plot = dir.Read(kPlotFile);
    const std::string picture = dir.Read(kPicture);
    // Standard input stays open, so the run never passes its first wait
    // unless told to; the two files go to their names together, once the
    // picture is written after it.
    EXPECT_TRUE(plot == (moment.waits == 2 ? reference.plot : kEarlierPlotFile))
        << "MIRROR.GGP of " << plot.size() << " bytes";
    EXPECT_TRUE(picture == (moment.waits == 2 ? reference.picture : kEarlierPicture))
        << "MIRROR.PNG of " << picture.size() << " bytes";
    for (const std::string& name : OtherFiles(dir, {kMeasurementFile})) {
      EXPECT_EQ(signal, SIGKILL) << name << " left behind";
      EXPECT_TRUE(IsTemporaryNameOf(name, kPlotFile) || IsTemporaryNameOf(name, kPicture)) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRunTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return std::string(::sigabbrev_np(p.param));
                         });

// --- Two runs in one directory -------------------------------------------------
// Runs of two different files started together, a few milliseconds apart in
// either order: both complete, and each output name holds one run's whole
// file (whichever run finished last).

TEST(ConcurrentRunTest, EachOutputIsOneRunsWholeFile) {
  const std::string files[2] = {LargestMirror(), ExampleFile("foucault-8inch.txt")};
  const Outputs references[2] = {ReferenceRun(files[0]), ReferenceRun(files[1])};
  const auto limit = std::chrono::milliseconds(kTimeoutMs);
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    ScratchDirectory dir;
    dir.Write("0.txt", files[0]);
    dir.Write("1.txt", files[1]);
    const int first = trial % 2;
    RunningProgram one(ZonalBinary(), {std::to_string(first) + ".txt"}, dir.path());
    one.CloseInput();
    std::this_thread::sleep_for(std::chrono::milliseconds(trial / 2 * 3));
    RunningProgram other(ZonalBinary(), {std::to_string(1 - first) + ".txt"}, dir.path());
    other.CloseInput();
    EXPECT_EQ(one.WaitForExit(limit), 0);
    EXPECT_EQ(other.WaitForExit(limit), 0);
    EXPECT_EQ(one.out(), references[first].transcript);
    EXPECT_EQ(other.out(), references[1 - first].transcript);
    const std::string plot = dir.Read(kPlotFile);
    const std::string picture = dir.Read(kPicture);
    EXPECT_TRUE(plot == references[0].plot || plot == references[1].plot)
        << "MIRROR.GGP of " << plot.size() << " bytes";
    EXPECT_TRUE(picture == references[0].picture || picture == references[1].picture)
        << "MIRROR.PNG of " << picture.size() << " bytes";
    EXPECT_EQ(OtherFiles(dir, {"0.txt", "1.txt"}), std::set<std::string>{});
  }
}

// --- A measurement file that never ends ---------------------------------------
// A FIFO whose writer goes on for ever is read up to the bound, like
// /dev/zero in the table above.

TEST(EndlessInputTest, AFifoThatNeverEndsIsReadUpToTheBound) {
  ScratchDirectory dir;
  const std::filesystem::path fifo = dir.path() / kMeasurementFile;
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ::signal(SIGPIPE, SIG_IGN);
  // A title without end, written until the reader has gone (EPIPE).
  std::thread writer([&fifo] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    const std::string title(65536, 'T');
    while (::write(fd, title.data(), title.size()) > 0) {
    }
    ::close(fd);
  });
  ProgramRun run = RunBoundedInDirectory(dir);
  writer.join();
  EXPECT_EQ(run.out, kPastTheBound);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{kMeasurementFile});
}

}  // namespace

// The measurement file: five header lines, then one line per zone of the
// mirror with its radius and the test's readings for that zone.
#include "input/measurement_reader.h"

#include <string>

#include "input/token_reader.h"
#include "platform/console.h"
#include "platform/fatal_message.h"
#include "platform/runtime_error.h"

namespace {

constexpr int kCarriageReturn = '\r';
constexpr int kLineFeed = '\n';

// Reads one line and its line end (CR LF counts as one). Characters past
// kMaxTextLength are taken from the file but not kept, so a line of any length
// costs no more memory than a short one. At the end of the file the line is
// empty.
std::string ReadLine(TextFileReader& file) {
  std::string line;
  for (int c = file.Take(); c != TextFileReader::kEnd; c = file.Take()) {
    if (c == kCarriageReturn) {
      if (file.Peek() == kLineFeed) file.Take();
      break;
    }
    if (c == kLineFeed) break;
    if (line.size() < kMaxTextLength) line += char(c);
  }
  return line;
}

void SkipLine(TextFileReader& file) {
  for (int c = file.Take(); c != TextFileReader::kEnd; c = file.Take()) {
    if (c == kCarriageReturn) {
      if (file.Peek() == kLineFeed) file.Take();
      return;
    }
    if (c == kLineFeed) return;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The number of the source line, read the way a text file gives a number:
// every byte up to code 32 (blanks, control characters, line ends) is passed
// over, across lines; the token runs to the next such byte; the rest of its
// line is skipped. At the end of the file the value is 0.
ExtReal ReadSourceValue(TextFileReader& file) {
  constexpr int kSeparatorMax = 32;
  while (file.Peek() != TextFileReader::kEnd && file.Peek() <= kSeparatorMax) file.Take();
  if (file.AtEnd()) return 0.0L;
  std::string token;
  bool tooLong = false;
  while (file.Peek() != TextFileReader::kEnd && file.Peek() > kSeparatorMax) {
    int c = file.Take();
    if (token.size() < kMaxTextLength) {
      token += char(c);
    } else {
      tooLong = true;
    }
  }
  SkipLine(file);
  ExtReal value = 0.0L;
  if (tooLong || !ConvertReal(token, value)) {
    RuntimeError(kRuntimeBadNumber, "invalid numeric format on the source line");
  }
  return value;
}

// The inner diameter is optional and the parameter line may carry a comment,
// so what follows the mirror diameter is first converted as a whole: a number
// there is the inner diameter; a number followed by a blank is read as the
// first token of the rest, with the rest of the line left unread; anything
// else (nothing, a word, a number glued to other characters) means no inner
// diameter.
ExtReal InnerDiameter(TokenReader& reader) {
  std::string rest;
  RestOfLine(reader, rest);
  DecimalScan scan = ScanDecimal(rest);
  ExtReal inner = 0.0L;
  bool wholeNumber = scan.complete && scan.stop == rest.size();
  if (wholeNumber && ConvertReal(std::string_view(rest).substr(scan.start), inner)) return inner;
  bool blankFollows = scan.stop < rest.size() && IsBlank(rest[scan.stop]);
  if (!blankFollows && !wholeNumber) return 0.0L;
  reader.pendingLine = rest;
  ReadRealToken(reader, inner);
  return inner;
}

TestKind ReadTestKind(TextFileReader& file) {
  std::string line = ReadLine(file);
  char first = line.empty() ? '\0' : line[0];
  if (first >= 'a' && first <= 'z') first = char(first - 'a' + 'A');
  switch (first) {
    case 'F':
      return TestKind::foucault;
    case 'C':
      return TestKind::caustic;
    case 'P':
      return TestKind::poorMan;
    default:
      throw FatalMessage("Only tests: Foucault, Caustic, \"Poor man's caustic\"");
  }
}

}  // namespace

void ReadMeasurementFile(TextFileReader& file, ReductionState& state) {
  TokenReader reader;

  state.title = ReadLine(file);
  ConsoleWriteLine("");
  ConsoleWriteLine(state.title);
  state.summaryLines[1] = state.title;

  reader.pendingLine = ReadLine(file);
  ExtReal diameter = 0.0L;
  ReadRealToken(reader, diameter);
  state.outerRadius = diameter * 0.5L;
  state.innerRadius = InnerDiameter(reader) * 0.5L;

  state.testKind = ReadTestKind(file);

  state.sourceDistance = ReadSourceValue(file);
  state.sourceMode = state.sourceDistance == 0.0L ? SourceMode::moving : SourceMode::fixed;

  std::string mode = state.sourceMode == SourceMode::moving ? "Moving-source " : "Fixed-source ";
  state.summaryLines[2] = mode + std::string(TestName(state.testKind));
  ConsoleWriteLine(state.summaryLines[2]);

  SkipLine(file);

  // The readings persist from line to line: a number missing from a zone line
  // keeps the value of the line before.
  ExtReal radius = 0.0L;
  ExtReal axial = 0.0L;
  ExtReal lateral = 0.0L;
  ExtReal previousRadius = 0.0L;
  state.zoneCount = 0;
  state.zoneRadius.assign(0);
  state.capX.assign(0);
  state.capY.assign(0);
  while (!file.AtEnd()) {
    reader.pendingLine = ReadLine(file);
    ReadRealToken(reader, radius);
    ReadRealToken(reader, axial);
    if (state.testKind == TestKind::caustic) {
      ReadRealToken(reader, lateral);
    } else {
      lateral = 0.0L;
    }
    ++state.zoneCount;
    if (!(radius > previousRadius)) {
      throw FatalMessage("Input error:  repeated zone radius or wrong order.");
    }
    if (state.zoneCount > kMaxZones) {
      throw FatalMessage("Input error:  more than " + std::to_string(kMaxZones) + " zones.");
    }
    previousRadius = radius;
    state.zoneRadius.push_back(radius);
    state.capX.push_back(axial);
    state.capY.push_back(lateral);
  }

  file.Close();
  if (state.zoneCount < 2) throw FatalMessage("Need at least 2 measurements, more is merrier.");
}

// The measurement file: five header lines, then one line per zone of the
// mirror with its radius and the test's readings for that zone.
#include "input/measurement_reader.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

#include "input/number_advice.h"
#include "input/token_reader.h"
#include "runtime/console.h"
#include "runtime/fatal_message.h"
#include "runtime/runtime_error.h"

namespace {

constexpr int kCarriageReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The file read line by line, with the number of the line the next byte
// belongs to. A line end is CR LF, CR or LF.
class LineCursor {
 public:
  explicit LineCursor(TextFileReader& file) : file_(file) {}

  TextFileReader& file() { return file_; }
  // The number of the line that the next byte belongs to.
  int line() const { return line_; }
  // The number of the last line that holds a byte (its line end counts), or 0
  // for an empty file.
  int lastLine() const { return lastLine_; }

  // Takes the next byte, counting the line it ends (CR LF counts once).
  int Take() {
    int c = file_.Take();
    if (c == TextFileReader::kEnd) return c;
    lastLine_ = line_;
    if (c == kCarriageReturn && file_.Peek() == kLineFeed) file_.Take();
    if ((c == kCarriageReturn || c == kLineFeed) && line_ < INT_MAX) ++line_;
    return c;
  }

  // Reads one line and its line end. Characters past `keep` are taken from the
  // file but not kept, so a line of any length costs no more memory than a
  // short one. At the end of the file the line is empty.
  std::string ReadLine(std::size_t keep = kMaxTextLength) {
    std::string text;
    for (int c = Take(); c != TextFileReader::kEnd; c = Take()) {
      if (c == kCarriageReturn || c == kLineFeed) break;
      if (text.size() < keep) text += char(c);
    }
    return text;
  }

  void SkipLine() {
    for (int c = Take(); c != TextFileReader::kEnd; c = Take()) {
      if (c == kCarriageReturn || c == kLineFeed) return;
    }
  }

  // True if nothing but line ends is left in the file (which it takes).
  bool OnlyLineEndsFollow() {
    for (int c = Take(); c != TextFileReader::kEnd; c = Take()) {
      if (c != kCarriageReturn && c != kLineFeed) return false;
    }
    return true;
  }

 private:
  TextFileReader& file_;
  int line_ = 1;
  int lastLine_ = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}

// A UTF-16 file read as bytes: its byte-order mark (FF FE or FE FF), or the NUL
// high or low bytes of its ASCII characters.
std::string Utf16Sign(std::string_view firstLine) {
  if (firstLine.substr(0, 2) == "\xFF\xFE" || firstLine.substr(0, 2) == "\xFE\xFF") {
    return "it begins with a UTF-16 byte-order mark";
  }
  if (firstLine.find('\0') != std::string_view::npos) {
    return "its first line holds NUL bytes, as UTF-16 does, or it is no text at all";
  }
  return "";
}

// Reads the next number of the line, saying where and why when it is not one.
void ReadNumber(TokenReader& reader, ExtReal& target, Diagnostics& diagnostics, int line,
                std::string_view fix) {
  try {
    ReadRealToken(reader, target);
  } catch (const FatalMessage&) {
    diagnostics.Error(line, WhyNotANumber(reader.lastToken) + "; " + std::string(fix));
    throw;
  }
}

// Whether the line still has characters for ReadRealToken (it takes a pending
// line over first, as ReadRealToken would).
bool HasMore(TokenReader& reader) {
  TakePendingLine(reader);
  return !reader.lineDone;
}

// The number of the source line, read the way a text file gives a number:
// every byte up to code 32 (blanks, control characters, line ends) is passed
// over, across lines; the token runs to the next such byte; the rest of its
// line is skipped. At the end of the file the value is 0.
ExtReal ReadSourceValue(LineCursor& lines, Diagnostics& diagnostics, int& sourceLine) {
  constexpr int kSeparatorMax = 32;
  TextFileReader& file = lines.file();
  while (file.Peek() != TextFileReader::kEnd && file.Peek() <= kSeparatorMax) lines.Take();
  sourceLine = lines.line();
  if (file.AtEnd()) return 0.0L;
  std::string token;
  bool tooLong = false;
  while (file.Peek() != TextFileReader::kEnd && file.Peek() > kSeparatorMax) {
    int c = lines.Take();
    if (token.size() < kMaxTextLength) {
      token += char(c);
    } else {
      tooLong = true;
    }
  }
  lines.SkipLine();
  ExtReal value = 0.0L;
  if (tooLong || !ConvertReal(token, value)) {
    std::string cause =
        tooLong ? "a word of more than 255 characters is not a number" : WhyNotANumber(token);
    diagnostics.Error(sourceLine, cause +
                                      "; the source line holds 0 for a source that moves with "
                                      "the knife-edge, or the distance of the fixed source "
                                      "from the mirror in mm");
    RuntimeError(kRuntimeBadNumber, "invalid numeric format on the source line");
  }
  return value;
}

// What follows the mirror diameter on line 2 when it is not read as the inner
// diameter: a warning for text that begins like a number ("50mm", "50,8"), a
// note for a word; both say the mirror is taken without a hole.
void RemarkOnUnreadRest(std::string_view rest, Diagnostics& diagnostics, int line) {
  std::size_t first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) return;
  std::string_view text = rest.substr(first);
  std::string_view word = text.substr(0, text.find_first_of(" \t"));
  if (BeginsLikeANumber(word)) {
    diagnostics.Warning(line, "the mirror is taken without a hole, since " + WhyNotANumber(word));
  } else {
    diagnostics.Note(line, Quoted(word) +
                               " after the mirror diameter is not a number, so the mirror is "
                               "taken without a hole");
  }
}

// The inner diameter is optional and the parameter line may carry a comment,
// so what follows the mirror diameter is first converted as a whole: a number
// there is the inner diameter; a number followed by a blank is read as the
// first token of the rest, with the rest of the line left unread; anything
// else (nothing, a word, a number glued to other characters) means no inner
// diameter.
ExtReal InnerDiameter(TokenReader& reader, Diagnostics& diagnostics, int line) {
  std::string rest;
  RestOfLine(reader, rest);
  DecimalScan scan = ScanDecimal(rest);
  ExtReal inner = 0.0L;
  bool wholeNumber = scan.complete && scan.stop == rest.size();
  if (wholeNumber && ConvertReal(std::string_view(rest).substr(scan.start), inner)) return inner;
  bool blankFollows = scan.stop < rest.size() && IsBlank(rest[scan.stop]);
  if (!blankFollows && !wholeNumber) {
    RemarkOnUnreadRest(rest, diagnostics, line);
    return 0.0L;
  }
  reader.pendingLine = rest;
  ReadNumber(reader, inner, diagnostics, line,
             "after the mirror diameter, line 2 holds the diameter of the central hole in mm, or "
             "nothing");
  return inner;
}

// The cause and fix for a test line that names no test.
std::string WhyNoTest(std::string_view text, bool fileEnded) {
  const std::string kTests = "F (Foucault), C (caustic) or P (poor man's caustic)";
  if (fileEnded) return "the file ends before line 3, which names the test: " + kTests;
  if (text.empty()) return "line 3 is empty; it names the test by its first letter: " + kTests;
  if (IsBlank(text[0])) {
    return "line 3 begins with a blank; the test letter must be its first character: " + kTests;
  }
  std::string_view word = text.substr(0, text.find_first_of(" \t"));
  if (BeginsLikeANumber(word)) {
    return "line 3 begins with the number " + Quoted(word) +
           " where the test is named; is a line missing above it? (line 1 the title, line 2 the "
           "diameters, line 3 the test: " +
           kTests + ")";
  }
  return "line 3 begins with " + Quoted(word) + "; the tests are " + kTests +
         ", named by the first letter";
}

TestKind ReadTestKind(LineCursor& lines, Diagnostics& diagnostics) {
  bool fileEnded = lines.file().AtEnd();
  int line = lines.line();
  std::string text = lines.ReadLine();
  char first = text.empty() ? '\0' : text[0];
  if (first >= 'a' && first <= 'z') first = char(first - 'a' + 'A');
  switch (first) {
    case 'F':
      return TestKind::foucault;
    case 'C':
      return TestKind::caustic;
    case 'P':
      return TestKind::poorMan;
    default:
      diagnostics.Error(line, WhyNoTest(text, fileEnded));
      throw FatalMessage("Only tests: Foucault, Caustic, \"Poor man's caustic\"");
  }
}

// A reading as it was last read: its text and its line, for the message that
// says it is carried over to a line without one.
struct HeldReading {
  ExtReal value = 0.0L;
  std::string text = "0";
  int line = 0;
};

// Reads the next reading of a zone line into `held`, or leaves it (and
// returns false) when the line has no characters left.
bool ReadReading(TokenReader& reader, HeldReading& held, Diagnostics& diagnostics, int line,
                 std::string_view fix) {
  if (!HasMore(reader)) return false;
  ReadNumber(reader, held.value, diagnostics, line, fix);
  held.text = reader.lastToken;
  held.line = line;
  return true;
}

std::string CarriedOver(std::string_view name, const HeldReading& held) {
  if (held.line == 0) return std::string(name) + " 0 (no zone line before has one)";
  return std::string(name) + " " + held.text + " of line " + std::to_string(held.line);
}

// How many numbers the untaken rest of the current line begins with. Looks
// without taking: a later pending text of "@#$" keeps the line in force.
int NumbersAfterReadings(TokenReader& reader) {
  if (!HasMore(reader)) return 0;
  std::string_view rest = std::string_view(reader.currentLine).substr(std::size_t(reader.linePos));
  int count = 0;
  std::size_t at = 0;
  for (;;) {
    at = rest.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    std::size_t end = std::min(rest.find_first_of(" \t", at), rest.size());
    ExtReal ignored = 0.0L;
    if (!ConvertReal(rest.substr(at, end - at), ignored)) break;
    ++count;
    at = end;
  }
  return count;
}

// What a zone line holds, for the messages about one.
std::string ZoneLineForm(TestKind kind) {
  if (kind == TestKind::caustic) return "the zone radius, the axial and the lateral reading";
  return "the zone radius and the axial reading";
}

// Why a zone radius is not above the one before: an empty line (after the
// last zone, or between zones), a first radius not above 0, or radii out of
// order. Takes the rest of the file to tell the first kind of empty line.
std::string WhyRadiusOutOfOrder(bool emptyLine, LineCursor& lines, const HeldReading& radius,
                                const HeldReading& previous) {
  const std::string kEveryLine = "every line after line 5 is a zone line";
  if (emptyLine) {
    if (lines.OnlyLineEndsFollow()) {
      return "an empty line after the last zone; " + kEveryLine +
             ", so delete the empty lines at the end of the file";
    }
    return "an empty line among the zone lines; " + kEveryLine + ", so delete it";
  }
  if (previous.line == 0) {
    return "the first zone radius, " + radius.text +
           ", is not above 0; zone radii start above 0 and increase from line to line";
  }
  return "zone radius " + radius.text + " is not above the " + previous.text + " of line " +
         std::to_string(previous.line) +
         "; zone radii must increase from line to line (one line per zone, in order from the "
         "centre out)";
}

}  // namespace

MeasurementLines ReadMeasurementFile(TextFileReader& file, ReductionState& state,
                                     Diagnostics& diagnostics) {
  TokenReader reader;
  LineCursor lines(file);
  MeasurementLines where;

  std::string first = lines.ReadLine(kMaxTextLength + kUtf8ByteOrderMark.size());
  std::string utf16 = Utf16Sign(first);
  if (!utf16.empty()) {
    diagnostics.Error(1, "the file is UTF-16 text (" + utf16 +
                             "); save it as plain text (ASCII or UTF-8) in your editor");
    throw FatalMessage("Input error:  UTF-16 text; save the file as plain text (ASCII or UTF-8).");
  }
  if (std::string_view(first).substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) {
    first.erase(0, kUtf8ByteOrderMark.size());
  }
  state.title = ToText(first);
  ConsoleWriteLine("");
  ConsoleWriteLine(state.title);
  state.summaryLines[1] = state.title;

  where.parameterLine = lines.line();
  reader.pendingLine = lines.ReadLine();
  ExtReal diameter = 0.0L;
  ReadNumber(reader, diameter, diagnostics, where.parameterLine,
             "line 2 holds the mirror diameter in mm, then optionally the diameter of the central "
             "hole");
  state.outerRadius = diameter * 0.5L;
  state.innerRadius = InnerDiameter(reader, diagnostics, where.parameterLine) * 0.5L;

  state.testKind = ReadTestKind(lines, diagnostics);

  state.sourceDistance = ReadSourceValue(lines, diagnostics, where.sourceLine);
  state.sourceMode = state.sourceDistance == 0.0L ? SourceMode::moving : SourceMode::fixed;

  std::string mode = state.sourceMode == SourceMode::moving ? "Moving-source " : "Fixed-source ";
  state.summaryLines[2] = mode + std::string(TestName(state.testKind));
  ConsoleWriteLine(state.summaryLines[2]);

  lines.SkipLine();

  // The readings persist from line to line: a number missing from a zone line
  // keeps the value of the line before.
  const bool caustic = state.testKind == TestKind::caustic;
  const std::string form = ZoneLineForm(state.testKind);
  const std::string zoneFix = "every line after line 5 is a zone line with " + form;
  HeldReading radius;
  HeldReading axial;
  HeldReading lateral;
  HeldReading previousRadius;
  state.zoneCount = 0;
  state.zoneRadius.assign(0);
  state.capX.assign(0);
  state.capY.assign(0);
  where.zoneLine.assign(0);
  while (!file.AtEnd()) {
    const int line = lines.line();
    reader.pendingLine = lines.ReadLine();
    const bool emptyLine = reader.pendingLine.empty();
    ReadReading(reader, radius, diagnostics, line, zoneFix);
    bool hasAxial = ReadReading(reader, axial, diagnostics, line, zoneFix);
    bool hasLateral = true;
    if (caustic) {
      hasLateral = ReadReading(reader, lateral, diagnostics, line, zoneFix);
    } else {
      lateral = HeldReading();
    }
    int extra = NumbersAfterReadings(reader);
    ++state.zoneCount;
    if (!(radius.value > previousRadius.value)) {
      diagnostics.Error(line, WhyRadiusOutOfOrder(emptyLine, lines, radius, previousRadius));
      throw FatalMessage("Input error:  repeated zone radius or wrong order.");
    }
    if (state.zoneCount > kMaxZones) {
      diagnostics.Error(line, "a zone line past the " + std::to_string(kMaxZones) + "th; at most " +
                                  std::to_string(kMaxZones) + " zones are read");
      throw FatalMessage("Input error:  more than " + std::to_string(kMaxZones) + " zones.");
    }
    if (!hasAxial && caustic) {
      diagnostics.Warning(line, "no axial and no lateral reading on this zone line; the " +
                                    CarriedOver("axial reading", axial) + " and the " +
                                    CarriedOver("lateral reading", lateral) + " are carried over");
    } else if (!hasAxial) {
      diagnostics.Warning(line, "no axial reading on this zone line; the " +
                                    CarriedOver("reading", axial) + " is carried over");
    } else if (!hasLateral) {
      diagnostics.Warning(line, "no lateral reading on this zone line; the " +
                                    CarriedOver("lateral reading", lateral) + " is carried over");
    }
    if (extra > 0) {
      diagnostics.Warning(line, std::to_string(extra) +
                                    (extra == 1 ? " number after the readings is ignored"
                                                : " numbers after the readings are ignored") +
                                    "; a zone line holds " + form +
                                    " (average repeated readings of a zone yourself)");
    }
    previousRadius = radius;
    state.zoneRadius.push_back(radius.value);
    state.capX.push_back(axial.value);
    state.capY.push_back(lateral.value);
    where.zoneLine.push_back(line);
  }

  file.Close();
  if (state.zoneCount < 2) {
    std::string found =
        state.zoneCount == 0 ? "no zone line follows line 5" : "only one zone line follows line 5";
    diagnostics.Error(lines.lastLine(),
                      found + "; at least 2 zones are needed, one line each with " + form);
    throw FatalMessage("Need at least 2 measurements, more is merrier.");
  }
  return where;
}

MeasurementLines ReadMeasurementFile(TextFileReader& file, ReductionState& state) {
  Diagnostics discarded = DiscardedDiagnostics();
  return ReadMeasurementFile(file, state, discarded);
}

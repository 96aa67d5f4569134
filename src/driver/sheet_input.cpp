// The sheet as the input of a run.
#include "driver/sheet_input.h"

#include "input/combine_sheet.h"
#include "input/measurement_file_writer.h"
#include "input/sheet_error.h"
#include "input/sheet_reader.h"
#include "optics/parabola_readings.h"
#include "runtime/console.h"
#include "runtime/fatal_message.h"

// Works through the zones in order from 1, so the readings come out in the order of the sheet's
// zones. It divides by sheet.roc, which must therefore not be zero.
RealArray1 ParaboloidAxialReadings(const MeasurementSheet& sheet) {
  // The paraboloid in the terms of the plot file's parabola: z = c2 r^2 + c0
  // with c2 = 1 / (2 R), and c0 putting z = 0 at the inner radius.
  TestSetup setup;
  setup.testKind = sheet.testKind;
  setup.sourceMode = sheet.sourceMode;
  setup.sourceDistance = sheet.sourceDistance;
  const ExtReal c2 = 1.0L / (2.0L * sheet.roc);
  const ExtReal b = sheet.innerRadius;
  // With roc 2400 and inner radius 20, c2 is 1/4800 and c0 is -400/4800, about -0.0833 mm, so hp
  // is 0 at the inner radius.
  const ExtReal c0 = -(c2 * b * b);
  RealArray1 expected;
  for (int z = 1; z <= sheet.zoneCount(); ++z) {
    const ExtReal y = sheet.zoneRadius[z];
    const ExtReal hp = c2 * y * y + c0;
    // The slope of the paraboloid at y, the derivative of c2 y^2 + c0.
    const ExtReal m = 2.0L * c2 * y;
    expected.push_back(ParabolaReadings(setup, sheet.roc, y, hp, m).pCapX + sheet.roc);
  }
  return expected;
}

ReadingSets CombineSheetInput(const std::string& path, ReductionState& state,
                              MeasurementLines* lines, Diagnostics* diagnostics,
                              MeasurementSheet* sheetOut) {
  // Reading comes first: if it throws, state, lines and sheetOut are still untouched.
  const MeasurementSheet sheet = ReadSheet(path, diagnostics);
  if (diagnostics != nullptr) {
    for (const SheetNote& note : sheet.notes) diagnostics->Note(note.line, note.text);
  }
  if (sheetOut != nullptr) *sheetOut = sheet;
  if (lines != nullptr) {
    lines->parameterLine = sheet.diameterLine;
    lines->sourceLine = sheet.sourceLine;
    lines->zoneLine = sheet.zoneLine;
  }
  // Absolute readings need no placing, so they go with an empty array, and roc is not divided by
  // for them.
  const RealArray1 expected = sheet.relative ? ParaboloidAxialReadings(sheet) : RealArray1();
  return CombineSheet(sheet, expected, state);
}

std::vector<std::string> ClassicFileOfSheet(const std::string& path, Diagnostics* diagnostics) {
  ReductionState state;
  // The state lives only for this call: it is filled here, turned into lines and dropped.
  CombineSheetInput(path, state, nullptr, diagnostics);
  return MeasurementFileLines(state);
}

ReadingSets ReadSheetInput(const std::string& path, ReductionState& state, MeasurementLines& lines,
                           Diagnostics& diagnostics, MeasurementSheet* sheet) {
  // Combining must precede the echo, since it fills the title and summary line printed below; a
  // sheet that throws here leaves the console without them.
  ReadingSets sets = CombineSheetInput(path, state, &lines, &diagnostics, sheet);
  ConsoleWriteLine("");
  ConsoleWriteLine(state.title);
  ConsoleWriteLine(state.summaryLines[2]);
  return sets;
}

// Reads the whole sheet just to count its sets. Both kinds of reading error become 0, while other
// exceptions, such as heap exhaustion, still reach the caller.
int SheetSetCount(const std::string& path) {
  try {
    return ReadSheet(path).setCount();
  } catch (const SheetError&) {
    return 0;
  } catch (const FatalMessage&) {
    return 0;
  }
}

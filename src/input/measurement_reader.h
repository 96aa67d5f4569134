// Reading the measurement file: title, parameter, test, source and heading
// lines, then one line per zone.
#pragma once

#include "model/reduction_state.h"
#include "numerics/indexed_array.h"
#include "runtime/diagnostics.h"
#include "runtime/text_file_reader.h"

// Where the numbers of a measurement came from in its file, so that a later
// message can name the line: lines count from 1.
struct MeasurementLines {
  int parameterLine = 0;          // the diameters (line 2)
  int sourceLine = 0;             // the source value (line 4, later after empty lines)
  IndexedArray<int, 1> zoneLine;  // [1..zoneCount]: the line of each zone
};

// Fills the input group of state (title, outerRadius, innerRadius, testKind,
// sourceDistance, sourceMode, zoneCount, zoneRadius, capX, capY) and summary
// lines 1 and 2 from the file, echoes an empty line, the title and summary
// line 2 on the console, and closes the file. Returns only for valid input,
// with the line of each part.
//
// Lines end at CR LF, CR or LF; the file ends at its physical end or at a
// Ctrl-Z. Only the first kMaxTextLength characters of a line are kept, the
// rest of a longer line is skipped without being stored. The zone arrays are
// emptied and then filled by push_back, one entry per zone line. A UTF-8
// byte-order mark at the start of the file is skipped (the title does not hold
// it).
//
// Every input error throws FatalMessage with its one message line, after the
// console lines that precede it (the title before an error on line 2 or later,
// summary line 2 before an error in the zone lines):
//   Input error:  UTF-16 text; save the file as plain text (ASCII or UTF-8).
//                                 (a UTF-16 byte-order mark, or a NUL byte in
//                                 the first line; before anything is echoed)
//   Bad REAL input:  "<token>"   a number on line 2 or a zone line that does
//                                 not convert;
//   Only tests: Foucault, Caustic, "Poor man's caustic"
//   Input error:  repeated zone radius or wrong order.
//   Input error:  more than 250 zones.     (kMaxZones; thrown on the first zone
//                                 line past it, before anything is stored)
//   Need at least 2 measurements, more is merrier.
// A source value that does not convert (a token longer than kMaxTextLength
// characters never does) is RuntimeError kRuntimeBadNumber, which ends the
// process. A file that goes on past the byte limit of its reader throws
// TextFileTooLong from the reader, where the reading has got to.
//
// Remarks go to `diagnostics`, each naming its line: before each error above,
// one error remark with the concrete cause and its fix; and, the run going on,
// a warning for a zone line that lacks a reading (the value carried over from
// the line before is named), a warning for numbers after the readings of a
// zone line (they are ignored), and for text after the mirror diameter that
// is not read as the inner diameter a warning (it begins like a number, as
// "50mm") or a note (a word), both saying the mirror is taken without a hole.
//
// Choices on the parameter line: after the inner diameter's place has been
// found by the decimal conversion, a rest of line that holds only spaces gives
// innerRadius 0, and a rest that is a whole number too large for ExtReal is
// read as a token, so it ends the run with the Bad REAL message.
MeasurementLines ReadMeasurementFile(TextFileReader& file, ReductionState& state,
                                     Diagnostics& diagnostics);

// The same with every remark dropped.
MeasurementLines ReadMeasurementFile(TextFileReader& file, ReductionState& state);

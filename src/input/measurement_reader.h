// Reading the measurement file: title, parameter, test, source and heading
// lines, then one line per zone.
#pragma once

#include "model/reduction_state.h"
#include "platform/text_file_reader.h"

// Fills the input group of state (title, outerRadius, innerRadius, testKind,
// sourceDistance, sourceMode, zoneCount, zoneRadius, capX, capY) and summary
// lines 1 and 2 from the file, echoes an empty line, the title and summary
// line 2 on the console, and closes the file. Returns only for valid input.
//
// Lines end at CR LF, CR or LF; the file ends at its physical end or at a
// Ctrl-Z. Only the first kMaxTextLength characters of a line are kept, the
// rest of a longer line is skipped without being stored. The zone arrays are
// emptied and then filled by push_back, one entry per zone line.
//
// Every input error throws FatalMessage with its one message line, after the
// console lines that precede it (the title before an error on line 2 or later,
// summary line 2 before an error in the zone lines):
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
// Choices on the parameter line: after the inner diameter's place has been
// found by the decimal conversion, a rest of line that holds only spaces gives
// innerRadius 0, and a rest that is a whole number too large for ExtReal is
// read as a token, so it ends the run with the Bad REAL message.
void ReadMeasurementFile(TextFileReader& file, ReductionState& state);

// Reading the measurement file: title, parameter, test, source and heading
// lines, then one line per zone.
#pragma once

#include "driver/reduction_state.h"
#include "platform/text_file_reader.h"

// Fills the input group of state and summary lines 1 and 2 from the file, echoes
// an empty line, the title and summary line 2 on the console, and closes the
// file. Every input error throws FatalMessage with its message line; a source
// value that does not convert is runtime error 106.
void ReadMeasurementFile(TextFileReader& file, ReductionState& state);

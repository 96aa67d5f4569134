#include "input/measurement_reader.h"

void ReadMeasurementFile(TextFileReader&, ReductionState&) {}

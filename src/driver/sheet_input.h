// A measurement sheet as the input of a run: read, placed on the scale by the
// paraboloid's readings, combined, and echoed as the classic reader echoes.
#pragma once

#include <string>
#include <vector>

#include "input/measurement_reader.h"
#include "input/measurement_sheet.h"
#include "model/reading_sets.h"
#include "model/reduction_state.h"
#include "numerics/indexed_array.h"
#include "runtime/diagnostics.h"

// The axial readings (mm) that a paraboloid of vertex radius sheet.roc, through
// z = 0 at the inner radius, gives at each zone radius of the sheet in its test
// and source set-up: the readings the plot file lists for the best-fit
// parabola, here for the tape-measured radius. Needs sheet.roc > 0.
RealArray1 ParaboloidAxialReadings(const MeasurementSheet& sheet);

// Reads the sheet at path (ReadSheet) and fills the input group of state and
// summary lines 1 and 2 (CombineSheet), placing relative readings by
// ParaboloidAxialReadings. Returns the reading sets. Prints nothing; errors
// arrive as ReadSheet throws them.
// `lines` receives where the sheet gives the diameter, the source and each
// zone, for the remarks the run makes later, and `sheet` the sheet as read;
// a sheet that cannot be opened is said on `diagnostics` as well, when given,
// and so are the notes of the sheet (what the reader took otherwise than
// written).
ReadingSets CombineSheetInput(const std::string& path, ReductionState& state,
                              MeasurementLines* lines = nullptr, Diagnostics* diagnostics = nullptr,
                              MeasurementSheet* sheet = nullptr);

// CombineSheetInput, then an empty line, the title and summary line 2 on the
// console, as the classic reader echoes them.
ReadingSets ReadSheetInput(const std::string& path, ReductionState& state, MeasurementLines& lines,
                           Diagnostics& diagnostics, MeasurementSheet* sheet = nullptr);

// The lines of the classic measurement file that holds the sheet's combined
// readings (MeasurementFileLines), for the run to write out.
// A sheet that cannot be opened is said on `diagnostics` as well, when given.
std::vector<std::string> ClassicFileOfSheet(const std::string& path,
                                            Diagnostics* diagnostics = nullptr);

// The number of reading sets of the sheet at path, read quietly; 0 when it
// cannot be read (the run that reads it then says why).
int SheetSetCount(const std::string& path);

// The run sequence: argument check, reading, and the phases after it.
#include "driver/run_sequence.h"

#include <string>

#include "input/measurement_reader.h"
#include "platform/fatal_message.h"
#include "platform/text_file_reader.h"
#include "reduction/conic_fit.h"
#include "reduction/parabola_fit.h"
#include "reduction/reading_fit.h"
#include "reduction/surface_integration.h"

int RunSequence(int argumentCount, char** arguments, ReductionState& state) {
  if (argumentCount != 1) throw FatalMessage("Need name of data file on command line.");
  std::string path = arguments[0];
  std::unique_ptr<TextFileReader> file = TextFileReader::Open(path);
  if (!file) throw FatalMessage(path + " not found.");
  ReadMeasurementFile(*file, state);
  PrepareReadingFits(state);
  FitTestReadings(state);
  IntegrateSurface(state);
  FitParabola(state);
  FitConic(state);
  return 0;
}

// The run from the command line to the end: every phase in its fixed order,
// with the files the run writes and its waits for Enter.
#pragma once

#include <string>
#include <vector>

#include "driver/background_picture.h"
#include "driver/options.h"
#include "model/output_files.h"
#include "model/reduction_state.h"
#include "optics/surface_row.h"
#include "results/run_results.h"
#include "runtime/worker_pool.h"

// The rows of the surface table and the far field of a run, as written.
struct EvaluatedRows {
  std::vector<SurfaceRow> surface;
  std::vector<FarFieldRow> farField;
};

// Writes the plot file at `path` (MIRROR.GGP in the current directory by
// default) in one pass while the evaluation (EvaluateMirror, which also forms
// the pupil integrals, the peak-to-valley error and the Strehl ratio) and the
// far field produce its rows; closing it puts it in place of an earlier one,
// and a failure before leaves the earlier one as it was. The far field's
// steps are computed by the threads of `pool`. Returns the rows, for the
// exports. Needs the reduction done. A picture given is started right after
// the surface pass (BackgroundPicture::Start), so that it is made while the far
// field is computed.
EvaluatedRows EvaluateIntoPlotFile(ReductionState& state, WorkerPool& pool,
                                   const std::string& path = std::string(kPlotFileName),
                                   BackgroundPicture* picture = nullptr);

// Draws the deviation plot (DrawDeviationPlot) and presents it: saves it as
// pngPath (MIRROR.PNG, kPictureFileName, in the current directory by default),
// then shows it in a window titled DeviationPlotCaption where a display is
// available, whose wait ends when the user is done with it, or else writes
// "Deviation plot saved as MIRROR.PNG." on the console and waits for Enter
// there, with the prompt "Hit <Enter> to quit> " on standard error when
// standard input is a terminal (PresentRaster). Not interactive (a batch run):
// no window and no wait. Nothing else is written to the console; the record is
// not changed.
void ShowDeviationPlot(const ReductionState& state,
                       const std::string& pngPath = std::string(kPictureFileName),
                       bool interactive = true);

// Runs steps 2 onward for the options of the command line (the Bessel tables
// are built before): a run needs exactly one file, else the usage line. With
// --classic there is no run: WriteClassicFile.
// Returns the exit status of a complete run: 0, or 1 when a target conic
// could not be fitted (its line printed after the summary), or 2 before
// anything is printed for --repeatability with a sheet of several sets; the program's own
// fatal messages arrive as FatalMessage, each after its remark on standard
// error, runtime errors as RuntimeFailure (or std::bad_alloc for heap
// exhaustion). `state` must be fresh; it is read into and reduced.
int RunSequence(const RunOptions& options, ReductionState& state);

// The run of one measurement file after the command line: reading, reduction,
// the plot file, the summary and the plot, the blocks after the summary, and
// then the exports asked for, written from the results gathered right after
// the plot file (with the confidence statement when the run makes one). A
// JSON document for standard output moves the console to standard error
// before anything is printed. Remarks about the file (warnings, notes, the
// plausibility of the readings and, last of all, of the results) go to
// standard error as FILE:LINE: warning: ...; none of them changes standard
// output.
int RunMeasurement(const std::string& path, const RunOptions& options, ReductionState& state);

// --classic: writes the classic measurement file of the sheet at `path` (its
// combined readings, every number in the digits that read back to the same
// value) to standard output, line by line with CR LF, and returns 0. A run of
// that file prints the sheet run's transcript up to the end of the final
// summary and writes the same MIRROR.GGP. Faults of the sheet arrive as
// SheetError, a sheet that cannot be opened as FatalMessage.
int WriteClassicFile(const std::string& path);

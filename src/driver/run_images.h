// The MTF and the pictures of a run: what the options and the sheet ask to
// see, the inputs the pictures take from the reduction record, and the image
// files.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "images/image_set.h"
#include "model/reading_sets.h"
#include "model/reduction_state.h"
#include "optics/target_conic.h"
#include "results/run_results.h"

// The options of the pictures as given on the command line.
struct ImageOptions {
  std::string directory;            // --images DIR: the PNG files go there; "" none
  std::vector<std::string> knives;  // --knife L[,K], each as given
  std::string ronchi;               // --ronchi LPI[,OFFSET], as given
  bool clearCentre = false;         // --clear-centre
  bool waveOptics = false;          // --wave-optics
  bool pinhole = false;             // --pinhole: a round source of the slit's width
  std::string defocus;              // --defocus W20, as given
  bool Any() const { return !directory.empty(); }
};

// The request that the options and the sheet's keys make (slit_width,
// knife_side, grating_lpi in `sets`; an option stands over a key). The options
// must have passed ImageOptionsFault.
ImageRequest ImageRequestOf(const ImageOptions& options, const ReadingSets& sets);

// The option values checked alone, before the run: "" when every value reads
// and lies within bounds far beyond any test stand (an axial position up to
// 10^6 mm, an offset up to 1000 mm, up to 2000 lines per inch, up to 50 waves
// of defocus) and the images directory exists; else the usage error's text.
std::string ImageOptionsFault(const ImageOptions& options);

// The pictures of the evaluated record against its best-fit parabola.
std::vector<ImagePanel> RunImages(const ReductionState& state, const ImageRequest& request);

// The same pictures with the target conic as the reference (a target whose
// fits converged): the profile with the method's error taken out, as the
// target's figures are, beside the fitted target; each file name begins
// "target-" and each caption names the target.
std::vector<ImagePanel> RunTargetImages(const ReductionState& state, const TargetEvaluation& target,
                                        const ImageRequest& request);

// Writes each picture as DIR/fileName, each replacing what was there in one
// step; a file that cannot be written ends the run with a runtime error.
void WriteImageFiles(const std::string& directory, const std::vector<ImagePanel>& panels);

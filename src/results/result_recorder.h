// A tee in front of the plot file: every row the surface pass and the far field
// hand out goes on to the next sinks unchanged and is kept for the exports.
#pragma once

#include <vector>

#include "numerics/ext_real.h"
#include "optics/row_sinks.h"
#include "optics/surface_row.h"
#include "results/run_results.h"

class ResultRecorder final : public SurfaceRowSink, public FarFieldSink {
 public:
  // Forwards every call to `surface` and `farField`, in the order received.
  ResultRecorder(SurfaceRowSink& surface, FarFieldSink& farField)
      : surface_(surface), farField_(farField) {}

  void BeginSurfaceSection() override;
  void WriteSurfaceRow(const SurfaceRow& row) override;
  void EndSurfaceSection() override;
  void BeginFarFieldSection() override;
  void WriteFarFieldRow(ExtReal ang, ExtReal airy, ExtReal psf, ExtReal eer, bool first) override;
  void EndSection() override;

  // The rows seen so far, in order.
  const std::vector<SurfaceRow>& surfaceRows() const { return surfaceRows_; }
  const std::vector<FarFieldRow>& farFieldRows() const { return farFieldRows_; }

 private:
  SurfaceRowSink& surface_;
  FarFieldSink& farField_;
  std::vector<SurfaceRow> surfaceRows_;
  std::vector<FarFieldRow> farFieldRows_;
};

// The recording tee: keep a copy, pass the call on.
#include "results/result_recorder.h"

// Rows are copied into the recorder's own lists before they are forwarded, while section calls are
// only forwarded, so rows of repeated sections would collect in one list.
void ResultRecorder::BeginSurfaceSection() { surface_.BeginSurfaceSection(); }

void ResultRecorder::WriteSurfaceRow(const SurfaceRow& row) {
  surfaceRows_.push_back(row);
  surface_.WriteSurfaceRow(row);
}

void ResultRecorder::EndSurfaceSection() { surface_.EndSurfaceSection(); }

void ResultRecorder::BeginFarFieldSection() { farField_.BeginFarFieldSection(); }

void ResultRecorder::WriteFarFieldRow(ExtReal ang, ExtReal airy, ExtReal psf, ExtReal eer,
                                      bool first) {
  // The flag first goes to the sink only and is not kept.
  farFieldRows_.push_back({ang, airy, psf, eer});
  farField_.WriteFarFieldRow(ang, airy, psf, eer, first);
}

void ResultRecorder::EndSection() { farField_.EndSection(); }

// A small program that presents a fixed picture the way the program presents
// its plot: MIRROR.PNG in the current directory, then a window or a line and
// the wait for Enter. The window test runs it under a virtual X server.
#include "display/raster_presenter.h"
#include "picture/raster.h"
#include "runtime/runtime_error.h"

namespace {

// Every colour, both line styles, both text directions and a diagonal, so
// that any change of a pixel on the way to the screen shows.
void DrawFixedPicture(Raster& raster) {
  for (int colour = 0; colour < 16; ++colour) {
    raster.SetColour(colour);
    for (int y = 40; y < 60; ++y) raster.Line(40 * colour, y, 40 * colour + 39, y);
  }
  raster.SetColour(15);
  raster.Rectangle(5, 5, raster.MaxX() - 5, raster.MaxY() - 12);
  raster.SetColour(10);
  raster.SetLineStyle(LineStyle::dashed);
  for (int x = 100; x <= 600; x += 50) raster.Line(x, 400, x, 80);
  raster.SetLineStyle(LineStyle::solid);
  raster.SetColour(12);
  raster.MoveTo(70, 380);
  for (int x = 70; x <= 610; x += 30) raster.LineTo(x, 240 + (x * 7) % 130);
  raster.SetColour(14);
  raster.SetTextJustify(HorizontalJustify::centre, VerticalJustify::centre);
  raster.WriteText(raster.MaxX() / 2, 20, "Test picture: 0123456789 -+.,;:!? {}[]<>");
  raster.SetColour(11);
  raster.SetTextStyle(TextDirection::upward);
  raster.WriteText(20, 240, "Upward text, gjpqy");
  raster.SetTextStyle(TextDirection::horizontal);
  raster.SetColour(15);
  raster.WriteText(raster.MaxX() / 2, raster.MaxY() - 5, "*** HIT <Enter> TO QUIT ***");
}

}  // namespace

int main() {
  InstallRuntimeErrorHandlers();
  Raster raster;
  DrawFixedPicture(raster);
  PresentRaster(raster, "zonal \xE2\x80\x94 demo picture", "MIRROR.PNG",
                "Deviation plot saved as MIRROR.PNG.");
  return 0;
}

// The raster encoded into memory, then one plain write of the file, so that a
// failure of the file carries the operating system's error number.
#include "picture/png_file.h"

#include "picture/png_encoding.h"
#include "runtime/safe_output_file.h"

namespace {

// 480 rows of 321 bytes stored without compression need about 155 KB with
// zlib's and PNG's framing; twice that is room enough for any picture.
constexpr std::size_t kPngCapacity = std::size_t{320} * 1024;
constexpr int kRowBytes = Raster::kWidth / 2;

// Two pixels to a byte, the left one in the high nibble.
void PackRasterRow(const void* source, int y, unsigned char* row) {
  const std::uint8_t* line =
      static_cast<const std::uint8_t*>(source) + std::size_t(y) * Raster::kWidth;
  for (std::size_t i = 0; i < std::size_t(kRowBytes); ++i) {
    row[i] = static_cast<unsigned char>((line[2 * i] << 4) | line[2 * i + 1]);
  }
}

}  // namespace

std::vector<unsigned char> EncodePng(const Raster& raster) {
  PngPicture picture;
  picture.width = Raster::kWidth;
  picture.height = Raster::kHeight;
  picture.bitDepth = 4;
  picture.palette = kPalette.data();
  picture.paletteSize = int(kPalette.size());
  // The plot is mostly black with thin lines: the fastest deflate level packs it
  // nearly as tight as the default and costs a fraction of the time, which
  // every complete run pays.
  picture.compressionLevel = 1;
  picture.rowBytes = kRowBytes;
  picture.fillRow = PackRasterRow;
  picture.source = raster.Pixels().data();
  return EncodePngPicture(picture, kPngCapacity, "the picture");
}

void SaveRasterAsPng(const Raster& raster, const std::string& path) {
  const std::vector<unsigned char> bytes = EncodePng(raster);
  SafeOutputFile file(path);
  file.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  file.Commit();
}

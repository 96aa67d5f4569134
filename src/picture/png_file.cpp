// PNG encoding with libpng into memory, then one plain write of the file, so
// that a failure of the file carries the operating system's error number.
#include "picture/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "runtime/fp_traps.h"
#include "runtime/runtime_error.h"
#include "runtime/safe_output_file.h"

namespace {

// 480 rows of 321 bytes stored without compression need about 155 KB with
// zlib's and PNG's framing; twice that is room enough for any picture.
constexpr std::size_t kPngCapacity = std::size_t{320} * 1024;
constexpr int kRowBytes = Raster::kWidth / 2;

struct MemorySink {
  unsigned char* data;
  std::size_t size;
  std::size_t capacity;
};

void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<MemorySink*>(png_get_io_ptr(png));
  if (length > sink->capacity - sink->size) png_error(png, "image larger than its buffer");
  std::memcpy(sink->data + sink->size, data, length);
  sink->size += length;
}

void FlushSink(png_structp) {}

// libpng's own handlers print to standard error; the console stays ours.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// libpng leaves this frame by longjmp on an error, so nothing in it may have a
// destructor; the caller owns the buffers and the masked traps.
bool EncodeInto(const std::uint8_t* pixels, png_bytep row, MemorySink* sink) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, WriteToSink, FlushSink);
  // The plot is mostly black with thin lines: the fastest deflate level packs it
  // nearly as tight as the default and costs a fraction of the time, which
  // every complete run pays.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, Raster::kWidth, Raster::kHeight, 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = {kPalette[std::size_t(i)].red, kPalette[std::size_t(i)].green,
                  kPalette[std::size_t(i)].blue};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < Raster::kHeight; ++y) {
    // Two pixels to a byte, the left one in the high nibble.
    const std::uint8_t* line = pixels + std::size_t(y) * Raster::kWidth;
    for (std::size_t i = 0; i < std::size_t(kRowBytes); ++i) {
      row[i] = png_byte((line[2 * i] << 4) | line[2 * i + 1]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<unsigned char> EncodePng(const Raster& raster) {
  std::vector<unsigned char> bytes(kPngCapacity);
  std::vector<png_byte> row(kRowBytes);
  MemorySink sink{bytes.data(), 0, bytes.size()};
  bool encoded;
  {
    MaskedFloatingPointTraps masked;
    encoded = EncodeInto(raster.Pixels().data(), row.data(), &sink);
  }
  if (!encoded) RuntimeError(kRuntimeHeapOverflow, "heap overflow while encoding the picture");
  bytes.resize(sink.size);
  return bytes;
}

void SaveRasterAsPng(const Raster& raster, const std::string& path) {
  const std::vector<unsigned char> bytes = EncodePng(raster);
  SafeOutputFile file(path);
  file.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  file.Commit();
}

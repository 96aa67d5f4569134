// PNG encoding with libpng into a buffer sized beforehand: growing a vector
// would throw std::bad_alloc through libpng's C frames, which nothing can
// catch safely.
#include "picture/png_encoding.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "runtime/fp_traps.h"
#include "runtime/runtime_failure.h"

namespace {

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
bool EncodeInto(const PngPicture& picture, png_bytep row, MemorySink* sink) {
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
  png_set_compression_level(png, picture.compressionLevel);
  const int colourType = picture.palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), picture.bitDepth,
               colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (picture.palette != nullptr) {
    png_color palette[256];
    for (int i = 0; i < picture.paletteSize; ++i) {
      palette[i] = {picture.palette[i].red, picture.palette[i].green, picture.palette[i].blue};
    }
    png_set_PLTE(png, info, palette, picture.paletteSize);
  }
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    picture.fillRow(picture.source, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<unsigned char> EncodePngPicture(const PngPicture& picture, std::size_t capacity,
                                            const char* what) {
  std::vector<unsigned char> bytes(capacity);
  std::vector<png_byte> row(picture.rowBytes);
  MemorySink sink{bytes.data(), 0, bytes.size()};
  bool encoded;
  {
    MaskedFloatingPointTraps masked;
    encoded = EncodeInto(picture, row.data(), &sink);
  }
  if (!encoded)
    RuntimeError(kRuntimeHeapOverflow, std::string("heap overflow while encoding ") + what);
  bytes.resize(sink.size);
  return bytes;
}

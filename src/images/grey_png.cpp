// Greyscale PNG encoding into memory with libpng.
#include "images/grey_png.h"

#include <png.h>

#include <csetjmp>

#include "runtime/fp_traps.h"
#include "runtime/runtime_error.h"

namespace {

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// libpng's own handlers print to standard error; the console stays ours.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// libpng leaves this frame by longjmp on an error, so nothing in it may have a
// destructor; the caller owns the buffer. A failed append (no memory) throws
// std::bad_alloc through libpng's C frames, which the caller cannot catch
// safely, so the buffer is reserved generously beforehand.
bool EncodeInto(const GreyImage& image, std::vector<unsigned char>* bytes) {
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
  png_set_write_fn(png, bytes, AppendToBytes, FlushNothing);
  // Smooth shading packs well at a fast level; every run with images pays it.
  png_set_compression_level(png, 3);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, const_cast<png_bytep>(image.pixels.data() +
                                             std::size_t(y) * std::size_t(image.width)));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<unsigned char> EncodeGreyPng(const GreyImage& image) {
  std::vector<unsigned char> bytes;
  // Uncompressed rows with their filter bytes and the framing never exceed this.
  bytes.reserve(std::size_t(image.width + 1) * std::size_t(image.height) * 11 / 10 + 4096);
  bool encoded;
  {
    MaskedFloatingPointTraps masked;
    encoded = EncodeInto(image, &bytes);
  }
  if (!encoded) RuntimeError(kRuntimeHeapOverflow, "heap overflow while encoding an image");
  return bytes;
}

// Decoding of PNG files and X window dumps to plain colours, and the pixel
// comparison of a window with the picture it should show.
#include "support/rgb_picture.h"

#include <png.h>

#include <sstream>

namespace {

// XWD headers are written as 32-bit big-endian fields whatever the machine.
std::uint32_t Field(const std::string& bytes, std::size_t at) {
  // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended where char
  // is signed: 0xFF would become 0xFFFFFFFF and spill over the other bytes.
  const auto b = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(bytes[i])); };
  return (b(at) << 24) | (b(at + 1) << 16) | (b(at + 2) << 8) | b(at + 3);
}

// One colour channel of a pixel through its mask, scaled to 0..255 so that
// a visual with fewer bits per channel still compares with 8-bit colours.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  // A zero mask has no set bit for the loop below to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const std::uint32_t value = (pixel & mask) >> shift;
  const std::uint32_t top = mask >> shift;
  // Mask 0xF800 gives shift 11 and top 31, so value 31 becomes 255 and value 16 becomes 4080 / 31
  // = 131, rounded down.
  return top == 255 ? value : value * 255 / top;
}

constexpr std::size_t kXwdHeaderFields = 25;
constexpr std::uint32_t kZPixmap = 2;
constexpr std::size_t kXwdColourSize = 12;

}  // namespace

RgbPicture ReadPngPicture(const std::string& bytes) {
  RgbPicture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return picture;
  // Set only after the header is read, because that call fills in the format of the file.
  // PNG_IMAGE_SIZE below depends on it: three bytes per pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without padding, which the loop below relies on when it
  // steps three bytes at a time.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return picture;
  }
  picture.width = int(image.width);
  picture.height = int(image.height);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    picture.rgb.push_back((std::uint32_t(rgb[i]) << 16) | (std::uint32_t(rgb[i + 1]) << 8) |
                          rgb[i + 2]);
  }
  return picture;
}

RgbPicture ParseXwdPicture(const std::string& bytes) {
  RgbPicture picture;
  // 25 fields make 100 bytes, so the furthest field read below, bytes 76 to 79, is inside.
  if (bytes.size() < kXwdHeaderFields * 4) return picture;
  const std::uint32_t headerSize = Field(bytes, 0);
  const std::uint32_t format = Field(bytes, 8);
  const int width = int(Field(bytes, 16));
  const int height = int(Field(bytes, 20));
  const std::uint32_t byteOrder = Field(bytes, 28);
  const std::uint32_t bitsPerPixel = Field(bytes, 44);
  const std::uint32_t bytesPerLine = Field(bytes, 48);
  const std::uint32_t masks[3] = {Field(bytes, 56), Field(bytes, 60), Field(bytes, 64)};
  const std::uint32_t colours = Field(bytes, 76);
  // The pixels follow the header, whose length the dump gives itself, and the colour table: a
  // header of 107 bytes and 256 colours put them at 107 + 256 * 12 = 3179.
  const std::size_t data = std::size_t(headerSize) + std::size_t(colours) * kXwdColourSize;
  if (format != kZPixmap || (bitsPerPixel != 32 && bitsPerPixel != 24)) return picture;
  const std::size_t pixelBytes = bitsPerPixel / 8;
  // Lines may be padded beyond their pixels but not be shorter. A size too large for int has
  // turned negative and is refused here too.
  if (width <= 0 || height <= 0 || std::size_t(bytesPerLine) < std::size_t(width) * pixelBytes) {
    return picture;
  }
  if (bytes.size() < data + std::size_t(bytesPerLine) * std::size_t(height)) return picture;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = data + std::size_t(y) * bytesPerLine + std::size_t(x) * pixelBytes;
      std::uint32_t pixel = 0;
      for (std::size_t i = 0; i < pixelBytes; ++i) {
        const std::uint32_t b = static_cast<unsigned char>(bytes[at + i]);
        // Order 0 puts the least significant byte first: bytes 33 22 11 00 give 0x00112233, and
        // with any other order 0x33221100.
        pixel |= byteOrder == 0 ? b << (8 * i) : b << (8 * (pixelBytes - 1 - i));
      }
      picture.rgb.push_back((Channel(pixel, masks[0]) << 16) | (Channel(pixel, masks[1]) << 8) |
                            Channel(pixel, masks[2]));
    }
  }
  return picture;
}

std::string DifferenceFromScaled(const RgbPicture& shown, const RgbPicture& saved) {
  const auto size = [](const RgbPicture& p) {
    return std::to_string(p.width) + " x " + std::to_string(p.height);
  };
  if (saved.width == 0 || saved.height == 0) return "the saved picture is empty";
  const int scale = shown.width / saved.width;
  // 200 x 100 over 100 x 50 gives scale 2; 201 x 100 also gives 2 but fails the width test. A
  // shown picture narrower than the saved one gives 0, stopped here before the loops divide by it.
  if (scale == 0 || shown.width != scale * saved.width || shown.height != scale * saved.height) {
    return "shown " + size(shown) + " is no whole enlargement of saved " + size(saved);
  }
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const std::uint32_t seen = shown.At(x, y);
      const std::uint32_t kept = saved.At(x / scale, y / scale);
      if (seen != kept) {
        std::ostringstream what;
        // std::hex stays in force on the stream, so the second pair of coordinates needs std::dec
        // again.
        what << "shown pixel " << x << "," << y << " is " << std::hex << seen << ", saved pixel "
             << std::dec << x / scale << "," << y / scale << " is " << std::hex << kept;
        return what.str();
      }
    }
  }
  return "";
}

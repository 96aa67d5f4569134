// The picture file: read back with libpng it holds the raster pixel for pixel,
// as a 4-bit indexed image with the standard palette.
#include "picture/png_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "runtime/fp_traps.h"
#include "runtime/runtime_error.h"
#include "support/run_program.h"
#include "support/runtime_failure.h"

namespace {

std::uint32_t Big32(const std::vector<unsigned char>& bytes, std::size_t at) {
  return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
         (std::uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
}

struct Chunk {
  std::string type;
  std::vector<unsigned char> data;
};

// The chunks of a PNG file in order, from the bytes after the signature.
std::vector<Chunk> Chunks(const std::vector<unsigned char>& png) {
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = Big32(png, at);
    Chunk chunk;
    chunk.type.assign(png.begin() + long(at + 4), png.begin() + long(at + 8));
    chunk.data.assign(png.begin() + long(at + 8), png.begin() + long(at + 8 + length));
    chunks.push_back(chunk);
    at += 12 + length;
  }
  return chunks;
}

// Every colour, dashes, diagonals and text: a picture in which a nibble
// swapped, a row shifted or a palette entry moved would show.
Raster FixtureRaster() {
  Raster raster;
  for (int colour = 0; colour < 16; ++colour) {
    raster.SetColour(colour);
    raster.Line(colour, 0, colour, 479);  // one column each at the left
    raster.Line(300 + 2 * colour, 10, 301 + 2 * colour, 470);
  }
  raster.SetColour(13);
  raster.SetLineStyle(LineStyle::dashed);
  raster.Rectangle(5, 5, 634, 467);
  raster.SetLineStyle(LineStyle::solid);
  raster.SetColour(6);
  raster.Line(0, 479, 639, 0);
  raster.SetColour(11);
  raster.WriteText(40, 200, "MIRROR.PNG 0123456789");
  raster.SetColour(1);
  raster.Line(639, 479, 639, 479);  // the very last pixel
  return raster;
}

// The picture decoded by libpng to 8-bit RGB.
std::vector<unsigned char> DecodeRgb(const std::vector<unsigned char>& png, int& width,
                                     int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  MaskedFloatingPointTraps masked;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = int(image.width);
  height = int(image.height);
  return rgb;
}

TEST(PngFileTest, IsA640By480FourBitIndexedImageWithTheStandardPalette) {
  const std::vector<unsigned char> png = EncodePng(FixtureRaster());
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GT(png.size(), 8u);
  EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
  const std::vector<Chunk> chunks = Chunks(png);
  ASSERT_GE(chunks.size(), 4u);
  ASSERT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(Big32(chunks[0].data, 0), 640u);
  EXPECT_EQ(Big32(chunks[0].data, 4), 480u);
  EXPECT_EQ(chunks[0].data[8], 4);   // bits per pixel
  EXPECT_EQ(chunks[0].data[9], 3);   // indexed colour
  EXPECT_EQ(chunks[0].data[12], 0);  // not interlaced
  ASSERT_EQ(chunks[1].type, "PLTE");
  ASSERT_EQ(chunks[1].data.size(), 48u);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chunks[1].data[std::size_t(3 * i)], kPalette[std::size_t(i)].red);
    EXPECT_EQ(chunks[1].data[std::size_t(3 * i + 1)], kPalette[std::size_t(i)].green);
    EXPECT_EQ(chunks[1].data[std::size_t(3 * i + 2)], kPalette[std::size_t(i)].blue);
  }
  EXPECT_EQ(chunks.back().type, "IEND");
}

TEST(PngFileTest, ReadsBackAsTheRasterPixelForPixel) {
  const Raster raster = FixtureRaster();
  int width = 0, height = 0;
  const std::vector<unsigned char> rgb = DecodeRgb(EncodePng(raster), width, height);
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  int differing = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const PaletteColour& c = kPalette[raster.Pixel(x, y)];
      const unsigned char* p = &rgb[(std::size_t(y) * 640 + std::size_t(x)) * 3];
      if (p[0] != c.red || p[1] != c.green || p[2] != c.blue) {
        if (++differing <= 5) ADD_FAILURE() << "pixel " << x << "," << y << " differs";
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(PngFileTest, SavedFileHoldsTheEncodedBytes) {
  ScratchDirectory dir;
  const Raster raster = FixtureRaster();
  dir.Write("MIRROR.PNG", std::string(1000000, 'x'));  // replaced, not appended to
  SaveRasterAsPng(raster, (dir.path() / "MIRROR.PNG").string());
  const std::vector<unsigned char> expected = EncodePng(raster);
  EXPECT_EQ(dir.Read("MIRROR.PNG"), std::string(expected.begin(), expected.end()));
}

TEST(PngFileTest, EncodingLeavesTheTrapsAsTheyWere) {
  EnableFloatingPointTraps();
  EncodePng(FixtureRaster());
  EXPECT_EQ(fegetexcept(), FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  fedisableexcept(FE_ALL_EXCEPT);
}

TEST(PngFileTest, FileThatCannotBeCreatedIsARuntimeErrorWithItsErrno) {
  std::optional<RuntimeFailure> failure =
      CaughtRuntimeFailure([] { SaveRasterAsPng(Raster(), "/nonexistent-directory/MIRROR.PNG"); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), ENOENT);
  EXPECT_EQ(failure->text(),
            "creating /nonexistent-directory/MIRROR.PNG: No such file or directory");
}

// The descriptor the next open would get.
int LowestFreeDescriptor() {
  const int fd = ::dup(STDIN_FILENO);
  ::close(fd);
  return fd;
}

// The picture (some 800 bytes for a blank raster) stops at the file-size
// limit: the write fails with EFBIG, the earlier picture stays, and neither
// the temporary file nor its descriptor is left (a process that saves many
// pictures would otherwise run out of descriptors).
TEST(PngFileDeathTest, FileThatCannotBeWrittenIsARuntimeErrorAndKeepsTheEarlierOne) {
  ScratchDirectory dir;
  const std::string earlier = "an earlier picture";
  dir.Write("MIRROR.PNG", earlier);
  const std::string path = (dir.path() / "MIRROR.PNG").string();
  EXPECT_EXIT(ExitAsTheProgramWould([&] {
                LimitOwnFileSize(400);
                const int lowestFree = LowestFreeDescriptor();
                try {
                  SaveRasterAsPng(Raster(), path);
                } catch (const RuntimeFailure&) {
                  if (LowestFreeDescriptor() != lowestFree) {
                    std::fprintf(stderr, "a descriptor was left open\n");
                    ::_exit(1);
                  }
                  throw;
                }
              }),
              ::testing::ExitedWithCode(27),
              "Runtime error 27: writing " + path + ": File too large");
  EXPECT_EQ(dir.Read("MIRROR.PNG"), earlier);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "a temporary file was left";
}

}  // namespace

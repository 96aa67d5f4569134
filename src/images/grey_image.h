// An 8-bit grey picture: what the eye sees at the knife-edge, the grating or
// the eyepiece, 0 black and 255 white, with the raster's 8 x 8 font for labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row after row from the top, width * height

  GreyImage() = default;
  GreyImage(int w, int h, std::uint8_t fill)
      : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), fill) {}
  std::uint8_t& At(int x, int y) {
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
  std::uint8_t At(int x, int y) const {
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};

// The grey level of a brightness in [0, 1] (clamped), rounded.
std::uint8_t GreyLevel(double brightness);

// Copies `part` into `image` with its top left corner at (x, y), clipped to
// the image.
void Paste(GreyImage& image, const GreyImage& part, int x, int y);

// Writes text in the 8 x 8 font with its top left corner at (x, y), in the
// grey `level`, clipped to the image.
void DrawLabel(GreyImage& image, const std::string& text, int x, int y, std::uint8_t level);

// Pictures side by side on a dark ground, `gap` pixels apart and around, each
// with its label written above it: the mirror beside its reference.
GreyImage SideBySide(const std::vector<GreyImage>& parts, const std::vector<std::string>& labels,
                     int gap);

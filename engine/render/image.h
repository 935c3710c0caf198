#pragma once
// CPU-side RGBA8 picture: screenshots, procedural textures.

#include <cstdint>
#include <string>
#include <vector>

namespace rf {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom

  bool empty() const { return width <= 0 || height <= 0; }
  // Pixel (x, y) with y counted from the TOP row; no bounds check.
  const uint8_t* pixel(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
  // Same with y counted from the bottom row (screen convention).
  const uint8_t* pixelFromBottom(int x, int y) const { return pixel(x, height - 1 - y); }
};

// Writes a PNG; false (and a logged error naming the path) on failure.
bool writePng(const std::string& path, const Image& image);

}  // namespace rf

/*
 * Checks an in-memory RGBA8 picture and encodes it to a PNG file with stb_image_write, logging
 * each failure.
 */
#include "engine/render/image.h"

#include <spdlog/spdlog.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace rf {

bool writePng(const std::string& path, const Image& image) {
  // Casting before multiplying keeps the byte count out of int arithmetic; 2x2 needs 16 bytes.
  if (image.empty() || image.rgba.size() < size_t(image.width) * image.height * 4) {
    spdlog::error("writePng {}: empty or short image ({}x{})", path, image.width, image.height);
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    spdlog::error("writePng {}: cannot write file", path);
    return false;
  }
  return true;
}

}  // namespace rf

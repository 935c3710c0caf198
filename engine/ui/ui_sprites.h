#pragma once
// Named interface textures. Built in, made on first use: "circle" (a soft-edged white
// disc), "ring", "finger" (a white pointing hand with a dark rim, for the touch icon).
// Code can add its own; textures live until the process ends.

#include <cstdint>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/render/overlay.h"

namespace rf {

class UiSprites {
 public:
  // 0 for an unknown name.
  static TextureId find(std::string_view name);
  static glm::ivec2 size(std::string_view name);
  // rgba: straight alpha, rows top to bottom (as createTexture). A taken name is replaced.
  static TextureId add(std::string_view name, int w, int h, const uint8_t* rgba);
};

}  // namespace rf

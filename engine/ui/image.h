#pragma once
// UiImage ("Image" in scene files): a coloured rectangle, optionally rounded, outlined or
// textured. (rf::Image is the render layer's CPU picture.)
//
// sprite names a texture from UiSprites ("circle", "finger", or one registered by code);
// setTexture() uses any overlay texture instead. fillAmount < 1 crops it from the left
// (a horizontal progress bar). cornerRadius and outline are in canvas units.

#include <string>

#include "engine/core/reflect.h"
#include "engine/render/overlay.h"
#include "engine/ui/graphic.h"

namespace rf {

class UiImage : public Graphic {
 public:
  float cornerRadius = 0.0f;
  float outline = 0.0f;  // > 0: only a border this wide
  float fillAmount = 1.0f;
  std::string sprite;
  bool preserveAspect = false;  // fit the texture inside the rect without stretching

  // A texture not owned by the image (0 = back to `sprite` / flat colour).
  void setTexture(TextureId texture, glm::vec4 uv = {0, 0, 1, 1});
  TextureId texture() const;

  void draw(const UiDrawArgs& args) override;
  static void reflect(TypeBuilder<UiImage>& t);

 private:
  TextureId texture_ = 0;
  glm::vec4 uv_{0, 0, 1, 1};
};

}  // namespace rf

#pragma once
// TextureOffsetController: scrolls the texture of its own renderer along the texture's
// second axis: offset = (0, game time x scrollSpeed). It scrolls this renderer's own
// copy of the material, so other objects sharing the material stay still.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh_renderer.h"

class TextureOffsetController : public rf::Behaviour {
 public:
  float scrollSpeed = 0.5f;
  rf::Ref<rf::MeshRenderer> rend;  // its own object's, taken on the first frame

  void start() override;
  void update() override;

  static void reflect(rf::TypeBuilder<TextureOffsetController>& t) {
    t.field("scrollSpeed", &TextureOffsetController::scrollSpeed).field("rend", &TextureOffsetController::rend);
  }
};

/*
 * Derives the texture offset from absolute game time each frame, so no offset is accumulated;
 * without a renderer or material it does nothing.
 */
#include "effects/texture_offset_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

void TextureOffsetController::start() { rend = gameObject()->getComponent<rf::MeshRenderer>(); }

void TextureOffsetController::update() {
  if (!rend) return;
  if (rf::Material* m = rend->material())
    m->textureOffset = {0.0f, static_cast<float>(rf::Time::timeAsDouble() * scrollSpeed)};
}

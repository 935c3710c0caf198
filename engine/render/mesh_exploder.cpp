/*
 * Turns an object's live mesh renderers into fragment sets owned by the render system and watches
 * them until they are gone. explodeFrom() copies the settings, creates one set per renderer and
 * stores the ids; pieceCount() looks those ids up again, and update() uses the count to notice the
 * end.
 */
#include "engine/render/mesh_exploder.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

namespace rf {

void MeshExploder::explode() { explodeFrom(transform().position()); }

void MeshExploder::explodeFrom(const vec3& origin, const vec3& velocity) {
  FragmentSettings s;
  s.pieces = pieces;
  s.speed = speed;
  s.upward = upward;
  s.spin = spin;
  s.lifetime = lifetime;
  s.fadeTime = fadeTime;
  s.gravity = gravity;
  s.groundHeight = groundHeight;
  s.ground = ground;
  s.bounciness = bounciness;
  RenderSystem& rs = Engine::current().system<RenderSystem>();
  // Only the latest explosion is tracked: pieces from an earlier one no longer count in
  // pieceCount() or delay the end.
  fragmentIds_.clear();
  for (MeshRenderer* r : gameObject()->getComponentsInChildren<MeshRenderer>()) {
    // Renderers hidden by an earlier explosion are disabled and so are skipped here.
    if (!r->isActiveAndEnabled()) continue;
    const Mesh* mesh = r->mesh();
    const Material* mat = r->drawnMaterial();
    if (!mesh || !mat) continue;
    uint64_t id = 0;
    FragmentSet& set = rs.addFragments(uint32_t(r->gameObject()->layer()), id);
    // The counter rises per renderer, not per call, so every set breaks differently: the first two
    // seeds are 7919 and 2 * 7919 + 1 = 15839.
    uint32_t seed = ++explosions_ * 7919u + uint32_t(fragmentIds_.size());
    set.explode(*mesh, r->transform().localToWorldMatrix(), *mat, origin, s, velocity, seed);
    fragmentIds_.push_back(id);
    if (hideOriginal) r->setEnabled(false);
  }
  if (fragmentIds_.empty())
    log::warn("MeshExploder on '{}': nothing to explode (no live MeshRenderer)", gameObject()->name());
  wasExploding_ = !fragmentIds_.empty();
}

bool MeshExploder::exploding() const { return pieceCount() > 0; }

int MeshExploder::pieceCount() const {
  // Looks the system up without requiring it, so with no render system the count is simply 0.
  auto* rs = Engine::current().findSystem<RenderSystem>();
  size_t n = 0;
  if (rs)
    for (uint64_t id : fragmentIds_) n += rs->fragmentPieces(id);
  return int(n);
}

void MeshExploder::update() {
  // Fires once, on the change from some pieces to none; wasExploding_ is cleared first so the
  // object is not destroyed again on a later update.
  if (wasExploding_ && !exploding()) {
    wasExploding_ = false;
    if (destroyWhenDone) destroy(gameObject());
  }
}

void MeshExploder::reflect(TypeBuilder<MeshExploder>& t) {
  t.field("pieces", &MeshExploder::pieces)
      .field("speed", &MeshExploder::speed)
      .field("upward", &MeshExploder::upward)
      .field("spin", &MeshExploder::spin)
      .field("lifetime", &MeshExploder::lifetime)
      .field("fadeTime", &MeshExploder::fadeTime)
      .field("gravity", &MeshExploder::gravity)
      .field("groundHeight", &MeshExploder::groundHeight)
      .field("ground", &MeshExploder::ground)
      .field("bounciness", &MeshExploder::bounciness)
      .field("hideOriginal", &MeshExploder::hideOriginal)
      .field("destroyWhenDone", &MeshExploder::destroyWhenDone)
      .method("explode", &MeshExploder::explode);
}

}  // namespace rf

#include "engine/fx/glass_pane.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

namespace rf {

void GlassPane::reflect(TypeBuilder<GlassPane>& t) {
  t.field("breakSpeed", &GlassPane::breakSpeed)
      .field("breakImpulse", &GlassPane::breakImpulse)
      .field("breakerTag", &GlassPane::breakerTag)
      .field("shards", &GlassPane::shards)
      .field("shardSpeed", &GlassPane::shardSpeed)
      .field("carry", &GlassPane::carry)
      .field("shardLifetime", &GlassPane::shardLifetime)
      .field("fadeTime", &GlassPane::fadeTime)
      .field("groundHeight", &GlassPane::groundHeight)
      .field("passThrough", &GlassPane::passThrough)
      .field("breakSound", &GlassPane::breakSound)
      .method("shatter", static_cast<void (GlassPane::*)()>(&GlassPane::shatter));
}

bool GlassPane::breaks(const Rigidbody* body, float speed, float impulse) const {
  if (shattered_ || !body) return false;
  if (!breakerTag.empty() && !body->gameObject()->compareTag(breakerTag)) return false;
  return speed >= breakSpeed || impulse >= breakImpulse;
}

void GlassPane::onCollisionEnter(const Collision& c) {
  Rigidbody* body = c.rigidbody;
  if (!body || shattered_) return;
  // The solver has already turned the striker back; undo the impact to see how fast
  // it came in. c.impulse is what the pane took, the striker took the opposite.
  const float mass = body->isKinematic() ? 0.0f : body->mass();
  const vec3 before = mass > 0 ? body->velocity() + c.impulse / mass : body->velocity();
  const float impulse = math::magnitude(c.impulse);
  if (!breaks(body, math::magnitude(before), impulse)) return;
  const vec3 point = c.contactCount > 0 ? c.getContact(0).point : body->worldCenterOfMass();
  shatter(point, before);
  if (mass > 0 && passThrough > 0) body->addForce(c.impulse * passThrough, ForceMode::Impulse);
}

void GlassPane::onTriggerEnter(Collider& other) {
  Rigidbody* body = other.attachedRigidbody();
  if (!body || shattered_) return;
  const vec3 v = body->velocity();
  const float speed = math::magnitude(v);
  if (!breaks(body, speed, body->isKinematic() ? 0.0f : speed * body->mass())) return;
  shatter(body->worldCenterOfMass(), v);
}

void GlassPane::shatter() { shatter(transform().position()); }

void GlassPane::shatter(const vec3& point, const vec3& velocity) {
  if (shattered_) return;
  shattered_ = true;
  FragmentSettings s;
  s.pieces = shards;
  s.speed = shardSpeed;
  s.upward = 0.3f;
  s.spin = 420;
  s.lifetime = shardLifetime;
  s.fadeTime = fadeTime;
  s.groundHeight = groundHeight;
  s.bounciness = 0.15f;
  s.friction = 0.7f;
  RenderSystem& rs = Engine::current().system<RenderSystem>();
  uint32_t seed = 0x61a55u;
  for (MeshRenderer* r : gameObject()->getComponentsInChildren<MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    const Mesh* mesh = r->mesh();
    const Material* mat = r->drawnMaterial();
    if (mesh && mat) {
      uint64_t id = 0;
      FragmentSet& set = rs.addFragments(uint32_t(r->gameObject()->layer()), id);
      set.explode(*mesh, r->transform().localToWorldMatrix(), *mat, point, s, velocity * carry, ++seed);
      fragmentIds_.push_back(id);
    }
    r->setEnabled(false);
  }
  for (Collider* c : gameObject()->getComponentsInChildren<Collider>()) c->setEnabled(false);
  if (!breakSound.empty())
    if (auto* a = gameObject()->getComponent<AudioSource>()) a->playOneShot(breakSound);
}

int GlassPane::shardCount() const {
  auto* rs = Engine::current().findSystem<RenderSystem>();
  size_t n = 0;
  if (rs)
    for (uint64_t id : fragmentIds_) n += rs->fragmentPieces(id);
  return int(n);
}

}  // namespace rf

/*
 * Decides when a strike breaks a pane and swaps its renderers for flying fragments. Each fixed
 * step records the velocities of nearby dynamic bodies, because by the time a collision is
 * reported the hit has already changed them. The collision and trigger callbacks both ask breaks()
 * and then end in shatter(), which sets shattered_; from then on every entry point returns early.
 */
#include "engine/fx/glass_pane.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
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
      .field("watchRange", &GlassPane::watchRange)
      .field("breakSound", &GlassPane::breakSound)
      .method("shatter", static_cast<void (GlassPane::*)()>(&GlassPane::shatter));
}

bool GlassPane::breaks(const Rigidbody* body, float speed, float impulse) const {
  if (shattered_ || !body) return false;
  if (!breakerTag.empty() && !body->gameObject()->compareTag(breakerTag)) return false;
  // One threshold is enough: with the defaults, speed 3 and impulse 7 break the pane, since 7 >= 6
  // although 3 < 4.
  return speed >= breakSpeed || impulse >= breakImpulse;
}

void GlassPane::awake() {
  seen_.reserve(16);
  nearby_.reserve(32);
}

void GlassPane::fixedUpdate() {
  // Cleared before the shattered_ test, so a broken pane keeps no pointers to bodies that may be
  // destroyed later.
  seen_.clear();
  if (shattered_) return;
  for (auto& component : gameObject()->components()) {
    auto* own = dynamic_cast<Collider*>(component.get());
    if (!own || !own->isActiveAndEnabled()) continue;
    const Bounds b = own->bounds();
    // Half the diagonal makes the sphere enclose the whole box: a 2 x 2 x 1 box has diagonal 3, so
    // the radius is 1.5 + watchRange.
    Physics::overlapSphere(b.center(), math::magnitude(b.size()) * 0.5f + watchRange, nearby_);
    for (Collider* c : nearby_) {
      const Rigidbody* body = c->attachedRigidbody();
      // Several colliders can share one body; seen() keeps it to a single entry.
      if (body && !body->isKinematic() && !seen(body)) seen_.push_back({body, body->velocity()});
    }
  }
}

const GlassPane::Seen* GlassPane::seen(const Rigidbody* body) const {
  for (const Seen& s : seen_)
    if (s.body == body) return &s;
  return nullptr;
}

void GlassPane::onCollisionEnter(const Collision& c) {
  Rigidbody* body = c.rigidbody;
  if (!body || shattered_) return;
  // Mass 0 marks a kinematic body, which skips both the division below and the push at the end.
  const float mass = body->isKinematic() ? 0.0f : body->mass();
  vec3 before = body->velocity();
  if (const Seen* s = seen(body))
    before = s->velocity;
  else if (mass > 0)
    before += c.impulse / mass;  // c.impulse is what the pane took; the striker took the opposite
  if (!breaks(body, math::magnitude(before), math::magnitude(c.impulse))) return;
  // Without a contact point the shards burst from the striker's centre of mass.
  const vec3 point = c.contactCount > 0 ? c.getContact(0).point : body->worldCenterOfMass();
  shatter(point, before);
  // Asks for target minus current velocity: before 10, now -2 and passThrough 0.8 give 8 - (-2) =
  // 10.
  if (mass > 0 && passThrough > 0)
    body->addForce(before * passThrough - body->velocity(), ForceMode::VelocityChange);
}

void GlassPane::onTriggerEnter(Collider& other) {
  Rigidbody* body = other.attachedRigidbody();
  if (!body || shattered_) return;
  const vec3 v = body->velocity();
  const float speed = math::magnitude(v);
  // A trigger reports no impulse, so momentum stands in: 2 kg at 3 units/s counts as 6.
  if (!breaks(body, speed, body->isKinematic() ? 0.0f : speed * body->mass())) return;
  shatter(body->worldCenterOfMass(), v);
}

void GlassPane::shatter() { shatter(transform().position()); }

void GlassPane::shatter(const vec3& point, const vec3& velocity) {
  if (shattered_) return;
  // Set before any other work, so a nested call returns at once.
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
      // The seed grows per renderer, so each cut gets its own, and it starts from a constant.
      set.explode(*mesh, r->transform().localToWorldMatrix(), *mat, point, s, velocity * carry, ++seed);
      fragmentIds_.push_back(id);
    }
    // Also hides renderers that had no mesh or material to cut.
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

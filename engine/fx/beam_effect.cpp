/*
 * Casts, draws and fades a beam whose pieces are child objects built in awake. Each update scrolls
 * the stripes, then advances a fade, casts, or redraws the last length. cast() stores the end
 * point and length, which later draws and the accessors reuse. The on_ and fading_ flags decide
 * which of these paths runs, and sparks start and stop through setHitEffect(), which reacts to
 * changes of state alone.
 */
#include "engine/fx/beam_effect.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace rf {

namespace {

constexpr const char* kCoreName = "beam.core";
constexpr const char* kSparksName = "beam.sparks";

// Searches direct children by exact name, which is how build() finds the pieces a copied object
// brought with it.
GameObject* childNamed(Transform& t, const char* name) {
  for (Transform* c : t.children())
    if (c->gameObject()->name() == name) return c->gameObject();
  return nullptr;
}

// Short bright sparks thrown back off the surface (local +z is the surface normal).
void makeSparks(ParticleSystem& p) {
  p.looping = true;
  // setHitEffect() decides when sparks run, so they must not start by themselves.
  p.playOnAwake = false;
  p.emissionRate = 70;
  p.startLifetime = {0.15f, 0.35f};
  p.startSpeed = {1.5f, 3.5f};
  p.startSize = {0.03f, 0.06f};
  p.endSize = 0.2f;
  p.startColor = {1, 0.85f, 0.4f, 1};
  // Alpha ends at 0, so sparks fade out instead of vanishing abruptly.
  p.endColor = {1, 0.25f, 0.05f, 0};
  p.gravityModifier = 0.8f;
  p.shape = 2;  // cone
  p.coneAngle = 55;
  p.shapeRadius = 0.02f;
  p.sprite = 3;  // spark
  p.additive = 1;
  p.maxParticles = 64;
}

}  // namespace

void BeamEffect::reflect(TypeBuilder<BeamEffect>& t) {
  t.field("maxLength", &BeamEffect::maxLength)
      .field("width", &BeamEffect::width)
      .field("color", &BeamEffect::color)
      .field("stripeColor", &BeamEffect::stripeColor)
      .field("glow", &BeamEffect::glow)
      .field("tiling", &BeamEffect::tiling)
      .field("scrollSpeed", &BeamEffect::scrollSpeed)
      .field("autoCast", &BeamEffect::autoCast)
      .field("hitTriggers", &BeamEffect::hitTriggers)
      .field("fadeTime", &BeamEffect::fadeTime)
      .field("hitEffect", &BeamEffect::hitEffect)
      .method("switchOff", &BeamEffect::switchOff)
      .method("switchOn", &BeamEffect::switchOn);
}

void BeamEffect::awake() { build(); }

void BeamEffect::build() {
  GameObject* core = childNamed(transform(), kCoreName);
  if (!core) core = GameObject::create(kCoreName, &transform());
  coreObject_ = core;
  core_ = core->getComponent<MeshRenderer>();
  if (!core_) {
    core_ = core->addComponent<MeshRenderer>();
    core_->setMesh("cylinder");
    core_->setMaterial("default");
    core_->castShadows = false;
    core_->receiveShadows = false;
  }
  // Applied to a reused core as well, so it matches this component's fields. The colours and glow
  // are read here and not in draw(), so a change after awake does not show, while width and tiling
  // are read on each draw.
  if (Material* m = core_->material()) {
    m->unlit = true;
    m->receiveShadows = false;
    m->color = color;
    m->pattern = Pattern::Stripes;
    m->patternColor = stripeColor;
    m->emission = vec3(color) * glow;
  }
  if (!hitEffect) {
    GameObject* sparks = childNamed(transform(), kSparksName);
    if (!sparks) {
      sparks = GameObject::create(kSparksName, &transform());
      makeSparks(*sparks->addComponent<ParticleSystem>());
    }
    hitEffect = sparks;
  }
  // Effects that start on their own would spark before anything is hit.
  sparking_ = true;
  // setHitEffect() ignores a call that matches sparking_, so the flag is first set to true to
  // force this stop through.
  setHitEffect(false);
  // Length 0 disables the renderer, hiding the beam until the first cast.
  draw(0, 1);
}

bool BeamEffect::cast(float length, RaycastHit& hit) {
  // Returns before the ray is traced, leaving hit, hasHit(), endPoint() and length() as they were.
  if (fading_ || !on_) return false;
  const vec3 origin = transform().position();
  const vec3 dir = transform().forward();
  hasHit_ = Physics::raycast(origin, dir, hit, length, Physics::defaultRaycastLayers,
                             hitTriggers ? QueryTriggers::Collide : QueryTriggers::Ignore);
  if (hasHit_) {
    end_ = hit.point;
    length_ = hit.distance;
    if (hitEffect) hitEffect->transform().setPositionAndRotation(hit.point, math::lookRotation(hit.normal));
  } else {
    end_ = origin + dir * length;
    length_ = length;
  }
  setHitEffect(hasHit_);
  draw(length_, 1);
  return hasHit_;
}

void BeamEffect::setHitEffect(bool playing) {
  // cast() calls this every time; returning when nothing changed keeps a steady hit from
  // restarting the particles.
  if (!hitEffect || playing == sparking_) return;
  sparking_ = playing;
  for (ParticleSystem* p : hitEffect->getComponentsInChildren<ParticleSystem>(true)) {
    if (playing) {
      // An effect supplied inactive is woken at the first hit. Stopping leaves it active, so
      // sparks already in flight can finish.
      if (!hitEffect->activeSelf()) hitEffect->setActive(true);
      p->play();
    } else {
      p->stop();
    }
  }
}

void BeamEffect::draw(float length, float widthScale) {
  if (!coreObject_ || !core_) return;
  // The cylinder stands 2 tall along y with a diameter of 1: lay it along z from the
  // emitter to the end point.
  Transform& t = coreObject_->transform();
  const float w = width * widthScale;
  // The mesh is centred on its origin, so it sits halfway along: a length of 10 puts the centre at
  // z 5, and a y scale of 5 times the mesh height of 2 spans the full 10.
  t.setLocalPosition({0, 0, length * 0.5f});
  t.setLocalRotation(math::euler({90, 0, 0}));
  t.setLocalScale({w, length * 0.5f, w});
  core_->setEnabled(on_ && length > 0);
  if (Material* m = core_->material()) {
    // Repeats grow with length, so stripes keep their spacing as the beam changes: tiling 3 over
    // length 10 gives 30.
    m->textureScale = {1, tiling * length};
    m->textureOffset = {0, -scroll_};
  }
}

void BeamEffect::update() {
  // Whole repeats look alike, so only the fraction is kept, which preserves float precision in
  // long runs: 0.98 plus a step of 0.04 wraps to 0.02.
  scroll_ = std::fmod(scroll_ + scrollSpeed * Time::deltaTime(), 1.0f);
  if (fading_) {
    fadeLeft_ -= Time::deltaTime();
    if (fadeLeft_ <= 0) {
      fading_ = false;
      // Cleared before draw(), which enables the renderer according to on_.
      on_ = false;
      setHitEffect(false);
      draw(length_, 0);
    } else {
      // Narrows in step with the time left: 0.1 of 0.25 seconds gives 0.4 of the width.
      // switchOff() starts a fade only when fadeTime is above 0, which keeps this division valid.
      draw(length_, fadeLeft_ / fadeTime);
    }
    return;
  }
  if (!on_) return;
  if (autoCast) {
    RaycastHit hit;
    cast(maxLength, hit);
  } else {
    draw(length_, 1);  // keeps the stripes running between the owner's casts
  }
}

void BeamEffect::switchOff() {
  // A second call during a fade does not restart its timer.
  if (!on_ || fading_) return;
  if (fadeTime <= 0) {
    on_ = false;
    setHitEffect(false);
    draw(length_, 0);
    return;
  }
  fading_ = true;
  fadeLeft_ = fadeTime;
  // Sparks stop at once while the beam thins at its last length, since cast() is blocked during
  // the fade.
  setHitEffect(false);
}

void BeamEffect::switchOn() {
  fading_ = false;
  on_ = true;
  // Shows the last length at full width, even in mid-fade; sparks wait for the next cast that
  // hits.
  draw(length_, 1);
}

}  // namespace rf

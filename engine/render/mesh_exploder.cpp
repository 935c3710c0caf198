#include "engine/render/mesh_exploder.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/internal/live_list.h"
#include "engine/render/mesh_renderer.h"

namespace rf {

using Exploders = detail::LiveList<MeshExploder>;

const std::vector<MeshExploder*>& MeshExploder::all() { return Exploders::items(); }
void MeshExploder::onEnable() { Exploders::add(this); }
void MeshExploder::onDisable() { Exploders::remove(this); }
MeshExploder::~MeshExploder() { Exploders::remove(this); }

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
    auto renderers = gameObject()->getComponentsInChildren<MeshRenderer>();
    size_t used = 0;
    for (MeshRenderer* r : renderers) {
        if (!r->isActiveAndEnabled()) continue;
        const Mesh* mesh = r->mesh();
        const Material* mat = r->drawnMaterial();
        if (!mesh || !mat) continue;
        if (used >= sets_.size()) sets_.emplace_back();
        uint32_t seed = ++explosions_ * 7919u + uint32_t(used);
        sets_[used++].explode(*mesh, r->transform().localToWorldMatrix(), *mat, origin, s, velocity, seed);
        if (hideOriginal) r->setEnabled(false);
    }
    sets_.resize(used);
    if (used == 0) log::warn("MeshExploder on '{}': nothing to explode (no live MeshRenderer)", gameObject()->name());
    wasExploding_ = used > 0;
}

bool MeshExploder::exploding() const {
    for (auto& s : sets_)
        if (s.alive()) return true;
    return false;
}

int MeshExploder::pieceCount() const {
    size_t n = 0;
    for (auto& s : sets_) n += s.pieceCount();
    return int(n);
}

void MeshExploder::update() {
    float dt = Time::deltaTime();
    for (auto& s : sets_) s.step(dt);
    if (wasExploding_ && !exploding()) {
        wasExploding_ = false;
        if (destroyWhenDone) destroy(gameObject());
    }
}

void MeshExploder::collect(RenderFrame& frame) const {
    uint32_t layer = uint32_t(gameObject()->layer());
    for (auto& s : sets_) s.collect(frame, layer);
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

} // namespace rf

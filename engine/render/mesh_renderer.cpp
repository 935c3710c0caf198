/*
 * Turns the mesh and material names of each renderer into pointers and picks the material to draw.
 * Accessors call resolve() on demand, and it returns to the libraries only when a name or the mesh
 * library's generation differs from the last lookup, or nothing is held yet. A private material
 * copy, made by material() or by inline colour and emission, takes precedence over the shared one
 * until a material setter drops it.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/internal/live_list.h"
#include "engine/render/render_assets.h"

namespace rf {

using Renderers = detail::LiveList<MeshRenderer>;

const std::vector<MeshRenderer*>& MeshRenderer::all() { return Renderers::items(); }

void MeshRenderer::awake() { resolve(); }
void MeshRenderer::onEnable() { Renderers::add(this); }
void MeshRenderer::onDisable() { Renderers::remove(this); }
MeshRenderer::~MeshRenderer() { Renderers::remove(this); }

void MeshRenderer::resolve() const {
  // mesh_ is a raw pointer, so a new library generation forces a fresh lookup even under the same
  // name. While no mesh is found the lookup repeats on each call, and warnedMesh_ keeps it from
  // logging again.
  if (!mesh_ || resolvedMesh_ != meshName.name || meshGeneration_ != MeshLibrary::generation()) {
    resolvedMesh_ = meshName.name;
    meshGeneration_ = MeshLibrary::generation();
    mesh_ = meshName.empty() ? nullptr : MeshLibrary::find(meshName.name);
    if (!mesh_ && !meshName.empty() && !warnedMesh_) {
      warnedMesh_ = true;
      log::error("MeshRenderer on '{}': field mesh: unknown mesh '{}'",
                 gameObject() ? gameObject()->name() : "?", meshName.name);
    }
  }
  static const std::string kDefault = "default";
  const std::string& want = materialName.empty() ? kDefault : materialName.name;
  if (!shared_ || resolvedMaterial_ != want) {
    resolvedMaterial_ = want;
    auto found = MaterialLibrary::find(want);
    if (!found && !warnedMaterial_) {
      warnedMaterial_ = true;
      log::error("MeshRenderer on '{}': field material: unknown material '{}'",
                 gameObject() ? gameObject()->name() : "?", want);
    }
    // A failed lookup leaves the earlier material in place; setMaterial() clears shared_ first, so
    // an unknown name there ends in null.
    if (found) shared_ = std::move(found);
  }
}

const Mesh* MeshRenderer::mesh() const {
  resolve();
  return mesh_;
}

void MeshRenderer::setMesh(const std::string& name) {
  meshName.name = name;
  warnedMesh_ = false;
  resolve();
}

Material* MeshRenderer::material() {
  if (!instance_) {
    resolve();
    if (!shared_) return nullptr;
    instance_ = std::make_shared<Material>(*shared_);
    instance_->name = shared_->name + " (instance)";
  }
  return instance_.get();
}

const Material* MeshRenderer::sharedMaterial() const {
  resolve();
  return shared_.get();
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
  shared_ = std::move(m);
  resolvedMaterial_ = materialName.empty() ? std::string("default") : materialName.name;
  if (shared_) {
    // Taking over the material's name makes resolve() see a match, so it does not replace m with a
    // library lookup.
    materialName.name = shared_->name;
    resolvedMaterial_ = shared_->name;
  }
  instance_.reset();
  appliedColor_ = Color(-1);
  appliedEmission_ = vec3(-1);
}

void MeshRenderer::setMaterial(const std::string& name) {
  materialName.name = name;
  warnedMaterial_ = false;
  shared_.reset();
  instance_.reset();
  appliedColor_ = Color(-1);
  appliedEmission_ = vec3(-1);
  resolve();
}

const Material* MeshRenderer::drawnMaterial() const {
  resolve();
  // Inline colour/emission fields make an own copy (once, and again when they change).
  bool wantColor = color.x >= 0 && color != appliedColor_;
  bool wantEmission = emission.x >= 0 && emission != appliedEmission_;
  if (wantColor || wantEmission) {
    auto* self = const_cast<MeshRenderer*>(this);
    if (Material* m = self->material()) {
      if (wantColor) m->color = glm::clamp(color, Color(0), Color(1));
      if (wantEmission) m->emission = glm::max(emission, vec3(0));
      // The raw field is recorded, not the clamped value: with color.x at 1.5 the material gets 1
      // but 1.5 is remembered, so the next call sees no change.
      self->appliedColor_ = color;
      self->appliedEmission_ = emission;
    }
  }
  return instance_ ? instance_.get() : shared_.get();
}

Bounds MeshRenderer::worldBounds() const {
  const Mesh* m = mesh();
  glm::mat4 w = transform().localToWorldMatrix();
  if (!m) {
    vec3 p(w[3]);
    return {p, p};
  }
  const Bounds& b = m->bounds();
  Bounds out{vec3(1e30f), vec3(-1e30f)};
  // Rotation can make any corner the extreme one, so all eight are transformed. The bits of i pick
  // the side per axis: 5 is binary 101, giving max.x, min.y, max.z.
  for (int i = 0; i < 8; ++i) {
    vec3 c((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z);
    vec3 p(w * vec4(c, 1));
    out.min = glm::min(out.min, p);
    out.max = glm::max(out.max, p);
  }
  return out;
}

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::meshName)
      .field("material", &MeshRenderer::materialName)
      .field("color", &MeshRenderer::color)
      .field("emission", &MeshRenderer::emission)
      .field("castShadows", &MeshRenderer::castShadows)
      .field("receiveShadows", &MeshRenderer::receiveShadows);
}

}  // namespace rf

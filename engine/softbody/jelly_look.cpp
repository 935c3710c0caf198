/*
 * Keeps a render mesh on the surface of a simulated soft body. start builds the mesh with one
 * vertex per particle and the body's own triangle indices, so particle i and vertex i stay the
 * same point. It then hands the mesh to the library and joins the list that all() returns. follow
 * refreshes positions and normals from then on, and onDestroy leaves the list.
 */
#include "engine/softbody/jelly_look.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"
#include "engine/softbody/soft_body.h"

namespace rf {

namespace {

std::vector<JellyLook*>& registry() {
  static std::vector<JellyLook*> list;
  return list;
}

// Soft, glossy, slightly see-through; the renderer's library has it built in, this is
// for a library cleared by a test.
void ensureJellyMaterial() {
  if (MaterialLibrary::has(JellyLook::kMaterial)) return;
  Material m;
  m.name = JellyLook::kMaterial;
  m.color = Color(0.35f, 0.85f, 0.45f, 0.8f);
  m.smoothness = 0.9f;
  MaterialLibrary::add(JellyLook::kMaterial, m);
}

}  // namespace

const std::vector<JellyLook*>& JellyLook::all() { return registry(); }

void JellyLook::start() {
  body_ = gameObject()->getComponent<SoftBody>();
  MeshRenderer* renderer = gameObject()->getComponent<MeshRenderer>();
  if (!body_ || !renderer) {
    log::warn("JellyLook on '{}': needs a SoftBody and a MeshRenderer on the object", name());
    return;
  }
  // The body's own start may not have run yet. Building it here is harmless, since SoftBody::build
  // returns at once when it already has a handle.
  if (!body_->built()) body_->start();
  if (!body_->built()) return;
  const std::vector<int>& tris = body_->surface();
  indices_.assign(tris.begin(), tris.end());
  vertices_.assign(size_t(body_->particleCount()), MeshVertex{});
  static int serial = 0;
  const std::string meshName = "softbody." + std::to_string(serial++ % 64);
  auto owned = std::make_unique<Mesh>(meshName, vertices_, indices_);
  mesh_ = owned.get();
  MeshLibrary::add(meshName, std::move(owned));
  renderer->setMesh(meshName);
  // The name "default" counts as no choice. With any other material, color is not applied.
  if (renderer->materialName.empty() || renderer->materialName.name == "default") {
    ensureJellyMaterial();
    renderer->setMaterial(kMaterial);
    renderer->material()->color = color;
  }
  registry().push_back(this);
  // The mesh was made from default vertices, so this first call gives it its shape.
  follow();
}

void JellyLook::onDestroy() {
  registry().erase(std::remove(registry().begin(), registry().end(), this), registry().end());
}

void JellyLook::follow() {
  if (!mesh_ || !body_ || !body_->built()) return;
  const int n = body_->particleCount();
  if (int(vertices_.size()) != n) vertices_.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    vertices_[size_t(i)].position = transform().inverseTransformPoint(body_->particlePosition(i));
    vertices_[size_t(i)].normal = vec3(0.0f);
  }
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    MeshVertex& a = vertices_[indices_[t]];
    MeshVertex& b = vertices_[indices_[t + 1]];
    MeshVertex& c = vertices_[indices_[t + 2]];
    // Left unnormalised, the cross product is as long as twice the triangle's area, so large faces
    // weigh more in the vertex normal: right-angled legs of 2 and 1 add length 2, legs of 1 and 1
    // add 1.
    const vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    a.normal += face, b.normal += face, c.normal += face;
  }
  for (MeshVertex& v : vertices_) v.normal = math::normalizeSafe(v.normal);
  mesh_->setVertices(vertices_);  // into the mesh's own storage: no allocation a frame
}

void JellyLook::reflect(TypeBuilder<JellyLook>& t) { t.field("color", &JellyLook::color); }

}  // namespace rf

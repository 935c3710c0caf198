/*
 * Owns CPU geometry and the identity the renderer knows it by. Every geometry change ends in
 * changed(), which makes sure there is a uid, bumps the version and recomputes the bounds.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <atomic>

#include <glm/common.hpp>

#include "engine/render/renderer.h"

namespace rf {
namespace {
// Starts at 1 because uid 0 marks a mesh that never received geometry; atomic so that meshes made
// on different threads get different ids.
std::atomic<uint32_t> nextMeshUid{1};
}

Mesh::Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<uint32_t> indices)
    : name_(std::move(name)), uid_(nextMeshUid++) {
  set(std::move(vertices), std::move(indices));
}

Mesh::~Mesh() {
  // A default-constructed mesh that was never filled still has uid 0, so there is nothing to
  // release.
  if (uid_ != 0) Renderer::current().releaseMesh(uid_);
}

void Mesh::set(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  changed();
}

void Mesh::setVertices(const std::vector<MeshVertex>& vertices) {
  // The old indices stay in use, so the new vertices must still cover the highest index.
  vertices_.assign(vertices.begin(), vertices.end());
  changed();
}

void Mesh::changed() {
  if (uid_ == 0) uid_ = nextMeshUid++;
  ++version_;
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
  // lies away from it.
  bounds_.min = bounds_.max = vertices_[0].position;
  for (const auto& v : vertices_) {
    bounds_.min = glm::min(bounds_.min, v.position);
    bounds_.max = glm::max(bounds_.max, v.position);
  }
}

}  // namespace rf

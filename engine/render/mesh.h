#pragma once
// Triangle meshes on the CPU. The renderer uploads a mesh the first time it is drawn and
// again whenever its version() changes; it frees the GPU copy when the Mesh is destroyed.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace rf {

struct MeshVertex {
  glm::vec3 position{0};
  glm::vec3 normal{0, 1, 0};
  glm::vec2 uv{0};
  glm::vec4 color{1};  // multiplies the material colour; white for most meshes
};

struct Bounds {
  glm::vec3 min{0}, max{0};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
};

// Triangles are counter-clockwise seen from outside with the usual cross-product rule
// (normal = (b - a) x (c - a)); the renderer takes care of the left-handed world.
class Mesh {
 public:
  Mesh() = default;
  Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<MeshVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const Bounds& bounds() const { return bounds_; }

  // Replaces the geometry; bumps version().
  void set(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);
  // Replaces the vertices, keeping the triangles, in the storage the mesh has (a mesh
  // that moves every frame allocates nothing); bumps version().
  void setVertices(const std::vector<MeshVertex>& vertices);

  uint32_t uid() const { return uid_; }  // unique for the process, never reused
  uint32_t version() const { return version_; }

 private:
  void changed();
  std::string name_;
  std::vector<MeshVertex> vertices_;
  std::vector<uint32_t> indices_;
  Bounds bounds_;
  uint32_t uid_ = 0;
  uint32_t version_ = 1;
};

}  // namespace rf

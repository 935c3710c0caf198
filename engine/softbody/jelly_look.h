#pragma once
// JellyLook: draws a SoftBody on the same object as jelly. At start it gives the
// object's MeshRenderer a mesh of its own, built from the body's surface, and (unless
// the renderer names a material) the soft, glossy, slightly translucent "jelly"
// material in `color`. Every frame, after the updates, the mesh's vertices move onto the
// particles (in the object's space) with normals from the surrounding faces.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh.h"

namespace rf {

class MeshRenderer;
class SoftBody;

class JellyLook : public Component {
 public:
  static constexpr const char* kMaterial = "jelly";
  Color color{0.35f, 0.85f, 0.45f, 0.8f};

  void start() override;
  void onDestroy() override;
  void follow();  // called by the soft-body system once per frame
  const Mesh* mesh() const { return mesh_; }

  static const std::vector<JellyLook*>& all();
  static void reflect(TypeBuilder<JellyLook>& t);

 private:
  SoftBody* body_ = nullptr;
  Mesh* mesh_ = nullptr;  // owned by the mesh library
  std::vector<MeshVertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace rf

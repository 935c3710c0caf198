#pragma once
// Draws a named mesh with a material at its object's transform.
//
// Scene fields: mesh (a MeshLibrary name), material (a MaterialLibrary name, "default"
// when empty), color (when given, this renderer gets its own copy of the material in
// that colour), emission, castShadows, receiveShadows. Unknown names are logged once
// with the object's name and draw nothing.
//
// sharedMaterial() is the library's material: changing it changes every renderer that
// shares it. material() gives this renderer its own copy on the first call and returns
// that copy from then on (the usual way to tint or scroll one object).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace rf {

class MeshRenderer : public Component {
 public:
  AssetName meshName;           // field "mesh"
  AssetName materialName;       // field "material"
  Color color{-1, -1, -1, -1};  // field "color"; negative = use the material's
  vec3 emission{-1, -1, -1};    // field "emission"; negative = use the material's
  bool castShadows = true;
  bool receiveShadows = true;

  const Mesh* mesh() const;
  void setMesh(const std::string& name);

  // Null while the material name is unknown.
  Material* material();
  const Material* sharedMaterial() const;
  void setSharedMaterial(std::shared_ptr<Material> m);
  void setMaterial(const std::string& name);  // shares the named material again
  // What draws this frame: the own copy when there is one, else the shared material.
  const Material* drawnMaterial() const;
  bool hasOwnMaterial() const { return instance_ != nullptr; }

  // World-space bounds of the mesh as placed now (axis-aligned).
  Bounds worldBounds() const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  ~MeshRenderer() override;

  static const std::vector<MeshRenderer*>& all();  // live renderers
  static void reflect(TypeBuilder<MeshRenderer>& t);

 private:
  void resolve() const;

  mutable const Mesh* mesh_ = nullptr;
  mutable std::string resolvedMesh_;
  mutable uint32_t meshGeneration_ = 0;
  mutable std::shared_ptr<Material> shared_;
  mutable std::string resolvedMaterial_;
  mutable bool warnedMesh_ = false, warnedMaterial_ = false;
  std::shared_ptr<Material> instance_;
  Color appliedColor_{-1, -1, -1, -1};
  vec3 appliedEmission_{-1, -1, -1};
};

}  // namespace rf

#pragma once
// The collider shapes: box, sphere, capsule and a convex mesh.
#include <string>
#include <vector>

#include "engine/physics/collider.h"

namespace rf {

class BoxCollider : public Collider {
 public:
  vec3 center() const { return center_; }
  void setCenter(const vec3& c);
  vec3 size() const { return size_; }  // full edge lengths
  void setSize(const vec3& s);
  static void reflect(TypeBuilder<BoxCollider>& t);

 protected:
  ShapeDesc shapeDesc(const vec3& scale) const override;
  vec3 localCenter() const override { return center_; }
  bool sizeDirty() const override;
  void sizeApplied() override;

 private:
  friend class Collider;
  vec3 center_{0.0f};
  vec3 size_{1.0f};
  vec3 appliedCenter_{0.0f}, appliedSize_{1.0f};
};

class SphereCollider : public Collider {
 public:
  vec3 center() const { return center_; }
  void setCenter(const vec3& c);
  float radius() const { return radius_; }
  void setRadius(float r);
  static void reflect(TypeBuilder<SphereCollider>& t);

 protected:
  ShapeDesc shapeDesc(const vec3& scale) const override;
  vec3 localCenter() const override { return center_; }
  bool sizeDirty() const override;
  void sizeApplied() override;

 private:
  friend class Collider;
  vec3 center_{0.0f};
  float radius_ = 0.5f;
  vec3 appliedCenter_{0.0f};
  float appliedRadius_ = 0.5f;
};

// Height is the full length including both caps; direction 0 = x, 1 = y, 2 = z.
class CapsuleCollider : public Collider {
 public:
  vec3 center() const { return center_; }
  void setCenter(const vec3& c);
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }
  void setDirection(int axis);
  static void reflect(TypeBuilder<CapsuleCollider>& t);

 protected:
  ShapeDesc shapeDesc(const vec3& scale) const override;
  vec3 localCenter() const override { return center_; }
  bool sizeDirty() const override;
  void sizeApplied() override;

 private:
  friend class Collider;
  vec3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
  vec3 appliedCenter_{0.0f};
  float appliedRadius_ = 0.5f, appliedHeight_ = 2.0f;
  int appliedDirection_ = 1;
};

// Always the convex hull of its mesh: the named mesh ("mesh" field), else the
// mesh of a MeshRenderer on the same object, else explicit points.
class MeshCollider : public Collider {
 public:
  const std::string& meshName() const { return mesh_.name; }
  void setMesh(const std::string& name);
  const std::vector<vec3>& points() const { return points_; }
  void setPoints(std::vector<vec3> localPoints);
  bool convex() const { return convex_; }
  void setConvex(bool c) { convex_ = c; }  // non-convex meshes collide as their hull too
  static void reflect(TypeBuilder<MeshCollider>& t);

 protected:
  ShapeDesc shapeDesc(const vec3& scale) const override;
  vec3 localCenter() const override { return vec3(0.0f); }
  bool sizeDirty() const override;
  void sizeApplied() override;

 private:
  friend class Collider;
  const std::vector<vec3>& sourcePoints() const;
  AssetName mesh_;
  bool convex_ = true;
  std::vector<vec3> points_;
  std::string appliedMesh_;
  mutable std::vector<vec3> scaled_;
  mutable std::vector<vec3> meshPoints_;
};

}  // namespace rf

#pragma once
// PuppetScale: scales a whole figure uniformly at run time. Sits on the figure's root
// (the object above both the puppet's bodies and its animated targets).
//
// Each frame (PuppetSystem, after update) a changed masterScale is applied: the root's
// scale becomes its starting scale x masterScale, so targets, meshes and collider
// shapes scale together; the bodies are moved about a centre that keeps a pinned
// figure standing on its feet (the root, carried along with the pelvis body's offset
// from its target); masses become startMass x masterScale^3, but never below
// min(startMass, 1 kg) so limbs stay heavy enough for the drag spring; every joint is
// rebuilt with its anchors scaled and its rest rotation (the puppet's, taken from the
// build pose) kept. Velocities are kept.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {

class Puppet;

class PuppetScale : public Behaviour {
 public:
  float masterScale = 1;
  Ref<Puppet> puppet;  // found below this object when unset

  float appliedScale() const { return applied_; }
  // Applies masterScale now if it changed (the PuppetSystem calls this every frame).
  void apply();

  void awake() override;
  static void reflect(TypeBuilder<PuppetScale>& t);

 private:
  bool capture();

  vec3 baseScale_{1};
  float applied_ = 1;
  bool captured_ = false;
  bool warned_ = false;
  std::vector<float> baseMass_;
  std::vector<int> order_;
};

}  // namespace rf

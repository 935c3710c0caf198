#pragma once
// headCollisionBreak: the break-and-win reaction on a figure's limb bodies. It is the
// only way a level is won.
//
// explode() - the operation every hazard calls - runs the break sequence and then, in
// a one-figure level, GameManager::Win:
//   B1 mark the figure's record broken and this component spent (hasHitGround)
//   B2 sever this limb's muscle and all below it
//   B3 on the arm chains take the rest of the arm along: 9 -> 10 (explode), 11;
//      10 -> 11; 13 -> 14
//   B4 pinPow 8 and no target fixing, so the remaining figure sags
//   B5 every joint of the figure gets free linear motion: the limbs come apart
//   B6 the skin turns grey: its material slots (the distinct materials of its
//      renderers, in renderer order) take greyMaterial[0], [1], ... (the last entry
//      serves any further slots); with no greyMaterial given, the skin's own grey
//      twins (FigureLook::setBroken)
// explode has no guard: every call runs the sequence again. Hazards call explodeBy with
// their kind ("saw", "bomb"), so a win can say what broke the figure; explode alone
// counts as "hazard", and the contact breaks below as "ground", "breaker" and "glass".
//
// On its own, while not yet spent, a contact begin breaks it:
//   "ground"  only with an impulse magnitude strictly above impactThresholdOnground
//   "breaker" at any impulse
//   "glass"   at any impulse, and the struck pane set (getglass above it) falls
// and a trigger tagged "stapler" closes the stapler (its staplerAnim's animator).
// In a two-figure level a break only marks the figure; twoRagdollController wins.
//
// The record (RagdollRef) and the puppet are found on this object or its parents, the
// relay on this object, on the first frame (or at the first break, if that comes first);
// an unset skin is the FigureLook above this limb.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/physics/configurable_joint.h"
#include "engine/puppet/muscle_relay.h"
#include "engine/puppet/puppet.h"
#include "engine/puppet/figure_look.h"
#include "ragdoll/ragdoll_ref.h"

class headCollisionBreak : public rf::Behaviour {
 public:
  std::vector<rf::Ref<rf::ConfigurableJoint>> limbJoints;  // gathered at the break
  float impactThresholdOnground = 200;                     // N*s
  bool hasHitGround = false;
  rf::Ref<rf::MuscleRelay> muscleLink;
  rf::Ref<RagdollRef> ragdollRef;
  std::vector<rf::AssetName> greyMaterial;
  rf::Ref<rf::FigureLook> skinRenderer;  // the figure's skin: every mesh renderer below it
  bool isColorChanged = false;           // scene value; bombs skip limbs that have it
  rf::Ref<rf::Puppet> puppet;

  void explode();
  void explodeBy(std::string_view kind);
  // explodeBy with the registered type name of the breaking component.
  void explodeBy(const rf::Component& breaker);
  // The kind of the break running or run last ("" before the first).
  static const std::string& breakKind() { return kind_; }
  // How a win line names a prop: the scene object it belongs to, as one word
  // ("Spike Bed" is "spikeBed"), without "(Clone)".
  static std::string propName(const rf::GameObject& part);

  void start() override;
  void onCollisionEnter(const rf::Collision& c) override;
  void onTriggerEnter(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<headCollisionBreak>& t);

 private:
  void findParts();
  void breakSequence();  // B1..B6
  void gatherJoints();   // into limbJoints, for B5
  void winIfAlone();     // GameManager::Win when this is the level's only figure
  void greySkin();

  static inline std::string kind_;
};

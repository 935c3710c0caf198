#include "ragdoll/head_collision_break.h"

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"
#include "game/game_manager.h"
#include "hazards/getglass.h"
#include "hazards/stapler_anim.h"

namespace {

// The humanoid rig's arm chains (muscle order: 9 upperarm.l, 10 forearm.l, 11 hand.l,
// 13 forearm.r, 14 hand.r).
constexpr int kUpperArmL = 9, kForeArmL = 10, kHandL = 11, kForeArmR = 13, kHandR = 14;
constexpr float kBrokenPinPow = 8;

}  // namespace

void headCollisionBreak::reflect(rf::TypeBuilder<headCollisionBreak>& t) {
  t.field("limbJoints", &headCollisionBreak::limbJoints)
      .field("impactThresholdOnground", &headCollisionBreak::impactThresholdOnground)
      .field("hasHitGround", &headCollisionBreak::hasHitGround)
      .field("muscleLink", &headCollisionBreak::muscleLink)
      .field("ragdollRef", &headCollisionBreak::ragdollRef)
      .field("greyMaterial", &headCollisionBreak::greyMaterial)
      .field("skinRenderer", &headCollisionBreak::skinRenderer)
      .field("isColorChanged", &headCollisionBreak::isColorChanged)
      .field("puppet", &headCollisionBreak::puppet)
      .method("explode", &headCollisionBreak::explode);
}

void headCollisionBreak::start() { findParts(); }

void headCollisionBreak::findParts() {
  if (!ragdollRef) ragdollRef = gameObject()->getComponentInParent<RagdollRef>();
  if (!puppet) puppet = gameObject()->getComponentInParent<rf::Puppet>();
  if (!muscleLink) muscleLink = gameObject()->getComponent<rf::MuscleRelay>();
  if (!skinRenderer) skinRenderer = gameObject()->getComponentInParent<rf::FigureLook>();
}

void headCollisionBreak::explode() { explodeBy("hazard"); }

void headCollisionBreak::explodeBy(const rf::Component& breaker) {
  const rf::TypeInfo* t = rf::typeOf(breaker);
  explodeBy(t ? std::string_view(t->name) : std::string_view("hazard"));
}

void headCollisionBreak::explodeBy(std::string_view kind) {
  kind_ = kind;
  breakSequence();
  winIfAlone();
}

std::string headCollisionBreak::propName(const rf::GameObject& part) {
  const rf::Transform* top = &part.transform();
  while (top->parent()) top = top->parent();
  std::string_view name = top->gameObject()->name();
  constexpr std::string_view kClone = "(Clone)";
  if (name.ends_with(kClone)) name.remove_suffix(kClone.size());
  // One word, as the hazards' own names are: "Spike Bed" reads "spikeBed".
  std::string word;
  bool capital = false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      capital = !word.empty();
      continue;
    }
    if (word.empty()) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (capital) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    word += c;
    capital = false;
  }
  return word.empty() ? std::string("hazard") : word;
}

void headCollisionBreak::winIfAlone() {
  GameManager* gm = GameManager::Instance();
  if (gm && ragdollRef && ragdollRef->numberofRagdoll == 1) gm->Win();
}

void headCollisionBreak::breakSequence() {
  findParts();  // a hazard may break us before our first frame
  // B1
  if (ragdollRef) ragdollRef->isbreakerOnly = true;
  hasHitGround = true;

  if (puppet) {
    // B2, B3. A limb without a relay (or not in this puppet) severs nothing of its own;
    // the rest of the sequence still frees and greys the figure.
    const int index = muscleLink ? muscleLink->index() : -1;
    if (index >= 0 && index < puppet->muscleCount()) {
      puppet->disconnectMuscleRecursive(index, rf::DisconnectMode::Sever, false);
      auto also = [&](int i, rf::DisconnectMode mode) {
        if (i < puppet->muscleCount()) puppet->disconnectMuscleRecursive(i, mode, false);
      };
      if (index == kUpperArmL) {
        also(kForeArmL, rf::DisconnectMode::Explode);
        also(kHandL, rf::DisconnectMode::Sever);
      } else if (index == kForeArmL) {
        also(kHandL, rf::DisconnectMode::Sever);
      } else if (index == kForeArmR) {
        also(kHandR, rf::DisconnectMode::Sever);
      }
    }
    // B4
    puppet->pinPow = kBrokenPinPow;
    puppet->fixTargetTransforms = false;
    // B5
    gatherJoints();
    for (rf::Ref<rf::ConfigurableJoint>& ref : limbJoints) {
      rf::ConfigurableJoint* j = ref.get();
      // Already free (an earlier break of the figure): each setter applies the limits
      // to the physics joint again.
      if (j->xMotion() != rf::JointMotion::Free) j->setXMotion(rf::JointMotion::Free);
      if (j->yMotion() != rf::JointMotion::Free) j->setYMotion(rf::JointMotion::Free);
      if (j->zMotion() != rf::JointMotion::Free) j->setZMotion(rf::JointMotion::Free);
    }
  }
  // B6
  greySkin();
}

// The puppet's joints below its object, as getComponentsInChildren finds them (active,
// not being destroyed): walked once per figure, then taken from the record.
void headCollisionBreak::gatherJoints() {
  limbJoints.clear();
  if (ragdollRef && ragdollRef->jointsGathered) {
    for (const rf::Ref<rf::ConfigurableJoint>& j : ragdollRef->brokenJoints)
      if (j && !j->destroyPending() && j->gameObject()->activeInHierarchy()) limbJoints.push_back(j);
    return;
  }
  for (rf::ConfigurableJoint* j : puppet->gameObject()->getComponentsInChildren<rf::ConfigurableJoint>())
    limbJoints.emplace_back(j);
  if (ragdollRef) {
    ragdollRef->brokenJoints = limbJoints;
    ragdollRef->jointsGathered = true;
  }
}

void headCollisionBreak::greySkin() {
  if (!skinRenderer) return;
  if (greyMaterial.empty()) {
    skinRenderer->setBroken();
    return;
  }
  // Only a few materials per figure: a small linear list of slots is plenty.
  std::vector<const rf::Material*> slots;
  for (rf::MeshRenderer* r : skinRenderer->gameObject()->getComponentsInChildren<rf::MeshRenderer>(true)) {
    const rf::Material* current = r->sharedMaterial();
    if (!current) continue;
    size_t slot = std::find(slots.begin(), slots.end(), current) - slots.begin();
    if (slot == slots.size()) slots.push_back(current);
    const rf::AssetName& grey = greyMaterial[std::min(slot, greyMaterial.size() - 1)];
    // An unknown name would leave the limb undrawn; keep its colour instead.
    if (rf::MaterialLibrary::has(grey.name)) r->setMaterial(grey.name);
  }
}

void headCollisionBreak::onCollisionEnter(const rf::Collision& c) {
  if (hasHitGround || !c.gameObject) return;
  findParts();
  rf::GameObject& other = *c.gameObject;
  if (other.compareTag("ground")) {
    if (rf::math::magnitude(c.impulse) <= impactThresholdOnground) return;
    kind_ = "ground";
    winIfAlone();
    breakSequence();
  } else if (other.compareTag("breaker")) {
    // A tag says nothing to a reader of the log: name the prop ("Spike Bed", "Drums").
    kind_ = propName(other);
    winIfAlone();
    breakSequence();
  } else if (other.compareTag("glass")) {
    kind_ = "glass";
    winIfAlone();
    if (ragdollRef) ragdollRef->isbreakerOnly = true;
    // A pane outside any set breaks the figure all the same; it just has nothing to drop.
    if (auto* group = other.getComponentInParent<getglass>()) group->dropAll();
    breakSequence();
  }
}

void headCollisionBreak::onTriggerEnter(rf::Collider& other) {
  if (!other.compareTag("stapler")) return;
  auto* holder = other.gameObject()->getComponentInParent<staplerAnim>();
  if (holder && holder->stap) holder->stap->setEnabled(true);
}

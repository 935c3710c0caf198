/*
 * Makes one pass over the colliders around a touch, preparing the pickable ones and waking props
 * as it goes, and keeps the nearest candidate in a local. Only after the pass are the body and
 * figure number read from the winner, so the results stay in the fields for the drag code until
 * the next search.
 */
#include "drag/nearest_joint_picker.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/render/debug_draw.h"
#include "hazards/props_woken.h"
#include "hazards/saws.h"
#include "ragdoll/break_ragdoll_makeredd_zo.h"
#include "ragdoll/ragdoll_ref.h"

namespace {

bool isPickable(const rf::GameObject& g) { return g.compareTag("ragdoll") || g.name() == "spike"; }

bool isFootWithoutBody(const rf::GameObject& g) {
  return g.compareTag("ragdoll") && (g.name() == "foot.l.last" || g.name() == "foot.r.last");
}

// Accepts null, so component lookups can be passed straight in.
void enable(rf::Behaviour* b) {
  if (b) b->setEnabled(true);
}

}  // namespace

void NearestJointPicker::update() {
  if (rf::debug::enabled()) rf::debug::drawWireSphere(startpo, searchRadius, rf::Color(1, 0, 0, 1));
}

void NearestJointPicker::nearest(rf::vec3 startpos) {
  startpo = startpos;
  closestCollider.reset();
  // Starting at infinity lets the first candidate win whatever its distance.
  closestDistance = rf::kInfinity;

  rf::Physics::overlapSphere(startpos, searchRadius, hits_);
  rf::Collider* best = nullptr;
  for (rf::Collider* c : hits_) {
    rf::GameObject& g = *c->gameObject();
    if (isPickable(g)) {
      // Happens before the distance test, so parts that lose the pick turn dynamic as well.
      if (auto* rb = g.getComponent<rf::Rigidbody>()) rb->setIsKinematic(false);
      enable(g.getComponent<bladeonsound>());
      // Measured to the object's pivot, not the collider's surface: a large part touching the
      // finger with its pivot 2 away loses to one whose pivot is 1.5 away.
      const float d = rf::math::distance(startpos, g.transform().position());
      if (d < closestDistance) {
        best = c;
        closestDistance = d;
      }
    }
    wakeProps(*c);
  }
  if (!best) return;

  closestCollider = best;
  rf::GameObject& picked = *best->gameObject();
  closestBody = picked.getComponent<rf::Rigidbody>();
  const RagdollRef* ref = picked.getComponentInParent<RagdollRef>();
  choosenRagdoll = ref ? ref->ragdollNumber : 0.0f;

  // Foot colliders sit on child objects without a body of their own.
  if (!closestBody && isFootWithoutBody(picked)) {
    // The search starts at the parent because the object itself has just been found to have no
    // body. If no ancestor has one, closestBody stays empty.
    for (rf::Transform* t = picked.transform().parent(); t; t = t->parent())
      if (auto* rb = t->gameObject()->getComponent<rf::Rigidbody>()) {
        closestBody = rb;
        break;
      }
  }
}

// At most one branch runs per collider, and repeated calls only set the same states again, so
// touching near a woken prop is harmless to these switches.
void NearestJointPicker::wakeProps(rf::Collider& c) {
  rf::GameObject& g = *c.gameObject();
  if (g.compareTag("fencee")) {
    enable(g.getComponent<rf::Animator>());
  } else if (g.compareTag("maiden")) {
    enable(g.getComponentInParent<rf::Animator>());
  } else if (g.compareTag("breaker")) {
    if (auto* mover = g.getComponentInParent<moveforward>()) {
      mover->setEnabled(true);
      enable(mover->aroow.get());
    }
  } else if (g.compareTag("ovenOn")) {
    if (auto* oven = g.getComponent<ovenscript>()) {
      // Each oven part is checked separately, so a missing one does not stop the others.
      if (oven->script) oven->script->destroy = true;
      if (oven->light) oven->light->setActive(true);
      if (oven->ovenSound) oven->ovenSound->setActive(true);
    }
  } else if (g.compareTag("deathlever")) {
    enable(g.getComponent<rf::Animator>());
    if (auto* lever = g.getComponent<leverreference>()) enable(lever->leverr.get());
  }
}

void NearestJointPicker::reflect(rf::TypeBuilder<NearestJointPicker>& t) {
  // The scratch list hits_ is not registered; its contents matter only during a search.
  t.field("searchRadius", &NearestJointPicker::searchRadius)
      .field("closestCollider", &NearestJointPicker::closestCollider)
      .field("closestBody", &NearestJointPicker::closestBody)
      .field("closestDistance", &NearestJointPicker::closestDistance)
      .field("choosenRagdoll", &NearestJointPicker::choosenRagdoll)
      .field("startpo", &NearestJointPicker::startpo)
      .method("nearest", &NearestJointPicker::nearest);
}

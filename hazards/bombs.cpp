/*
 * Sets off bombs, nukes and crates when a limb touches them. A bomb or nuke hands its position,
 * radius and force to the shared hazards::sweep(), with isexploded as the latch, and a touch then
 * changes what is shown. A touched bomb also has the CollectionBombZo above it spend its siblings,
 * which are marked and hidden directly, without sweeps of their own.
 */
#include "hazards/bombs.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collision.h"
#include "engine/render/mesh_renderer.h"
#include "hazards/explosion.h"

namespace {

bool touchedByLimb(const rf::Collision& c) { return c.gameObject && c.gameObject->compareTag("ragdoll"); }

}  // namespace

// ---- bomb

void bomb::reflect(rf::TypeBuilder<bomb>& t) {
  t.field("searchRadius", &bomb::searchRadius)
      .field("forceMagnitude", &bomb::forceMagnitude)
      .field("isexploded", &bomb::isexploded)
      .field("closestDistance", &bomb::closestDistance)
      .field("particle2", &bomb::particle2)
      .field("bombsCollection", &bomb::bombsCollection)
      .method("blastBomb", &bomb::blastBomb)
      .method("blast", &bomb::blast);
}

void bomb::sweep() {
  if (isexploded) return;
  // The false keeps closestDistance as the breaking limit; blastAs() passes true for the wide one.
  hazards::sweep({transform().position(), searchRadius, forceMagnitude, &closestDistance, false, "bomb"});
  isexploded = true;
}

void bomb::onCollisionEnter(const rf::Collision& c) {
  // Looked up before blastBomb(), which reads it; a direct blastBomb() call uses whatever the
  // field holds, null included.
  bombsCollection = gameObject()->getComponentInParent<CollectionBombZo>();
  if (touchedByLimb(c)) blastBomb();
}

// After an earlier blast() the sweep is skipped, but the effect, the hiding and the group call
// still follow. The latch is set before that call, so the group's loop passes over this bomb.
void bomb::blastBomb() {
  sweep();
  isexploded = true;
  if (particle2) particle2->setActive(true);
  gameObject()->setActive(false);
  if (bombsCollection) bombsCollection->DeactivateAllChildren();
}

void bomb::blast() { blastAs("bomb"); }

void bomb::blastAs(const char* kind) {
  if (isexploded) return;
  hazards::sweep({transform().position(), searchRadius, forceMagnitude, &closestDistance, true, kind});
  isexploded = true;
}

// ---- CollectionBombZo

void CollectionBombZo::reflect(rf::TypeBuilder<CollectionBombZo>& t) {
  t.method("DeactivateAllChildren", &CollectionBombZo::DeactivateAllChildren);
}

void CollectionBombZo::DeactivateAllChildren() {
  // A bomb may sit on the child itself or inside it (a prefab: the bomb beside its effect).
  for (rf::Transform* child : transform().children()) {
    bomb* b = child->gameObject()->getComponentInChildren<bomb>();
    if (!b || b->isexploded) continue;
    b->isexploded = true;
    if (b->particle2) b->particle2->setActive(true);
    b->gameObject()->setActive(false);
  }
}

// ---- nukeBomb

void nukeBomb::reflect(rf::TypeBuilder<nukeBomb>& t) {
  t.field("blastObject", &nukeBomb::blastObject)
      .field("iscollided", &nukeBomb::iscollided)
      .field("isexploded", &nukeBomb::isexploded)
      .field("searchRadius", &nukeBomb::searchRadius)
      .field("closestDistance", &nukeBomb::closestDistance)
      .field("forceMagnitude", &nukeBomb::forceMagnitude)
      .method("SpawnObject", &nukeBomb::SpawnObject)
      .method("blastBomb", &nukeBomb::blastBomb);
}

// iscollided limits the whole touch reaction to one, while isexploded guards the sweep alone, so a
// direct blastBomb() leaves the cloud to a later touch.
void nukeBomb::onCollisionEnter(const rf::Collision& c) {
  if (!touchedByLimb(c) || iscollided) return;
  SpawnObject();
  blastBomb();
  iscollided = true;
  if (auto* r = gameObject()->getComponent<rf::MeshRenderer>()) r->setEnabled(false);
}

void nukeBomb::SpawnObject() {
  if (!blastObject) return;
  blastObject->setActive(true);
  startRoutine(growCloud(blastObject.get()));
}

void nukeBomb::blastBomb() {
  if (isexploded) return;
  hazards::sweep({transform().position(), searchRadius, forceMagnitude, &closestDistance, false, "nukeBomb"});
  isexploded = true;
}

rf::Routine nukeBomb::growCloud(rf::GameObject* cloud) {
  // The mushroom swells fast and settles: ease-out from a small puff to its authored
  // size. The routine belongs to the nuke, which stays active (only undrawn).
  rf::Ref<rf::GameObject> ref(cloud);
  // Read before the loop shrinks the cloud, since each step scales from it and the last line
  // restores it exactly.
  const rf::vec3 full = cloud->transform().localScale();
  float elapsed = 0;
  while (elapsed < kCloudSeconds) {
    if (!ref) co_return;
    const float t = elapsed / kCloudSeconds;
    // Halfway, t = 0.5 gives eased = 0.75 and a scale of 0.1 + 0.9 * 0.75 = 0.775 of full size.
    const float eased = 1 - (1 - t) * (1 - t);
    ref->transform().setLocalScale(full * (kCloudStartScale + (1 - kCloudStartScale) * eased));
    co_await rf::nextFrame();
    elapsed += rf::Time::deltaTime();
  }
  if (ref) ref->transform().setLocalScale(full);
}

// ---- tnts

void tnts::onCollisionEnter(const rf::Collision& c) {
  if (!touchedByLimb(c)) return;
  for (auto& crate : tnt)
    if (crate) crate->setActive(false);
}

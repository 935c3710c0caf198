/*
 * Plays out a bottle's shattering: the visible swap happens at once, and two delayed calls then
 * clear the glass and set off the bomb.
 */
#include "hazards/fire_molotov_zo.h"

#include "engine/physics/collider.h"

void MolotovFireZo::reflect(rf::TypeBuilder<MolotovFireZo>& t) {
  t.field("turnOffObject", &MolotovFireZo::turnOffObject)
      .field("turnOnObject", &MolotovFireZo::turnOnObject)
      .field("ownRenderer", &MolotovFireZo::ownRenderer)
      .field("bomb", &MolotovFireZo::bomb)
      .field("isentered", &MolotovFireZo::isentered)
      .method("turnOfCans", &MolotovFireZo::turnOfCans)
      .method("bombBlast", &MolotovFireZo::bombBlast);
}

void MolotovFireZo::start() {
  if (!ownRenderer) ownRenderer = gameObject()->getComponent<rf::MeshRenderer>();
  if (!bomb) bomb = gameObject()->getComponent<::bomb>();
}

void MolotovFireZo::onTriggerEnter(rf::Collider&) {
  if (isentered) return;
  for (auto& g : turnOnObject)
    if (g) g->setActive(true);
  invoke("turnOfCans", kGlassDelay);
  // Hides the bottle without deactivating its object, which still has the blast to run 0.3 s after
  // entry.
  if (ownRenderer) ownRenderer->setEnabled(false);
  invoke("bombBlast", kBlastDelay);
}

void MolotovFireZo::turnOfCans() {
  for (auto& g : turnOffObject)
    if (g) g->setActive(false);
}

void MolotovFireZo::bombBlast() {
  if (bomb) bomb->blastAs("molotov");
}

/*
 * Boots one level in the headless game and reports what a finger could take hold of in it. open
 * stores the wanted index, loads Gameplay and steps frames until that level's scene is active. The
 * queries keep no copies: they search the live world at each call, so they belong after a
 * successful open and their answers change as frames run. World positions go through the main
 * camera and come out as fractions of the screen size.
 */
#include "tools/level_session.h"

#include <algorithm>

#include "drag/drag_variant.h"
#include "drag/force_point_not_force.h"
#include "drag/force_point_zo.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/io/file_error.h"
#include "engine/io/prefs.h"
#include "engine/io/scene_list.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"
#include "engine/softbody/soft_particle_picker.h"
#include "game/game_manager.h"
#include "ragdoll/ragdoll_ref.h"

namespace tools {

namespace {

rf::vec2 screenPoint(const rf::Camera& cam, rf::vec3 world) {
  const rf::vec3 s = cam.worldToScreenPoint(world);
  return {s.x / LevelSession::kWidth, s.y / LevelSession::kHeight};
}

// Spike bars the joint picker would take: objects named "spike" with a collider and a
// body to push.
void spikePoints(const rf::Camera& cam, std::vector<rf::vec2>& out) {
  // The search goes by collider, so an object with several would turn up more than once; this list
  // holds it to one point.
  std::vector<const rf::GameObject*> seen;
  for (rf::Collider* c : rf::findObjectsOfType<rf::Collider>()) {
    const rf::GameObject* g = c->gameObject();
    if (g->name() != "spike" || !g->getComponent<rf::Rigidbody>()) continue;
    if (std::find(seen.begin(), seen.end(), g) != seen.end()) continue;
    seen.push_back(g);
    out.push_back(screenPoint(cam, g->transform().position()));
  }
}

// The middle of the soft body a controller's particle picker reads; a press there puts
// the ray through its particles.
void softPoint(const rf::Camera& cam, rf::Component* picker, std::vector<rf::vec2>& out) {
  auto* p = dynamic_cast<rf::SoftParticlePicker*>(picker);
  // The cast gives null both for a missing picker and for one of another type. The particle count
  // is tested because the sum is divided by it below.
  if (!p || !p->softBody || p->softBody->particleCount() == 0) return;
  rf::vec3 sum(0);
  const int n = p->softBody->particleCount();
  for (int i = 0; i < n; ++i) sum += p->softBody->particlePosition(i);
  out.push_back(screenPoint(cam, sum / float(n)));
}

}  // namespace

// The order matters: the scene files are registered before Gameplay is loaded by name, and the
// manager is checked last because open asks it for the level's scene name.
bool LevelSession::bootGameplay(std::string& error) {
  std::vector<rf::FileError> errors;
  if (!rf::useSceneFiles(game_.engine().scenes(), errors)) {
    error = "scene files: " + rf::formatErrors(errors);
    return false;
  }
  if (!game_.engine().scenes().loadNow("Gameplay")) {
    error = "Gameplay: " + game_.engine().scenes().lastError();
    return false;
  }
  if (!GameManager::instance) {
    error = "Gameplay: no game manager";
    return false;
  }
  return true;
}

bool LevelSession::open(int index, std::string& error) {
  // Stored before the boot, since Gameplay picks its level from the saved index. The text value
  // counts from 1, so index 6 is saved with 7.
  rf::Prefs::setInt("CurrentLevel", index);
  rf::Prefs::setInt("currentLevelText", index + 1);
  // As a player who has rated already: the rate-us popup would take the touches of the
  // level it comes up on.
  rf::Prefs::setInt("RATEUSCONTER", 1);
  if (!bootGameplay(error)) return false;
  const std::string name = GameManager::instance->levelSceneName(index);
  // The level's scene becomes active some frames after Gameplay has loaded, so up to 10 frames are
  // run, stopping as soon as the name matches. The test after the loop catches a level that never
  // came up.
  for (int i = 0; i < 10 && game_.engine().scenes().activeScene()->name() != name; ++i) game_.engine().frame();
  if (game_.engine().scenes().activeScene()->name() != name) {
    error = name + " did not load";
    return false;
  }
  if (rf::findObjectsOfType<rf::Puppet>().empty()) {
    error = name + " has no figure";
    return false;
  }
  return true;
}

bool LevelSession::won() const { return GameManager::instance && GameManager::instance->isWin; }

std::string LevelSession::wonBy() const { return GameManager::instance ? GameManager::instance->wonBy : std::string(); }

int LevelSession::figureCount() const { return int(rf::findObjectsOfType<rf::Puppet>().size()); }

std::vector<rf::vec2> LevelSession::limbPoints() const {
  std::vector<rf::vec2> out;
  rf::Camera* cam = rf::Camera::main();
  if (!cam) return out;
  // With wholeOnly set, puppets whose RagdollRef has isbreakerOnly set are passed over. The record
  // is looked up through the parents, and a puppet without one counts as whole.
  auto collect = [&](bool wholeOnly) {
    for (rf::Puppet* p : rf::findObjectsOfType<rf::Puppet>()) {
      const RagdollRef* ref = p->gameObject()->getComponentInParent<RagdollRef>();
      if (wholeOnly && ref && ref->isbreakerOnly) continue;
      for (int i = 0; i < p->muscleCount(); ++i) {
        const rf::vec3 s = cam->worldToScreenPoint(p->muscle(i).body->position());
        out.push_back({s.x / kWidth, s.y / kHeight});
      }
    }
  };
  collect(true);
  // Runs only when the first pass found nothing, so broken figures are never mixed in with whole
  // ones.
  if (out.empty()) collect(false);
  return out;
}

std::vector<rf::vec2> LevelSession::grabPoints() const {
  std::vector<rf::vec2> out;
  rf::Camera* cam = rf::Camera::main();
  if (!cam) return out;
  // Spike bars alone are the answer here, but if the level has none the search carries on with
  // limbs and soft bodies as for the other controllers.
  if (!rf::findObjectsOfType<forcePointNotForce>().empty()) {
    spikePoints(*cam, out);
    if (!out.empty()) return out;
  }
  out = limbPoints();
  spikePoints(*cam, out);
  std::vector<rf::Component*> pickers;
  for (forcePointZo* c : rf::findObjectsOfType<forcePointZo>()) pickers.push_back(c->softParticlePicker.get());
  // The cast leaves out forcePointNotForce controllers found through their DragVariant type, so
  // their pickers add no points.
  for (DragVariant* c : rf::findObjectsOfType<DragVariant>())
    if (!dynamic_cast<forcePointNotForce*>(c)) pickers.push_back(c->softParticlePicker.get());
  std::vector<rf::Component*> done;
  for (rf::Component* p : pickers) {
    // Controllers can share a picker; each distinct one is used once, in the order found, and
    // empty references are skipped.
    if (!p || std::find(done.begin(), done.end(), p) != done.end()) continue;
    done.push_back(p);
    softPoint(*cam, p, out);
  }
  return out;
}

}  // namespace tools

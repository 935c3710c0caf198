#pragma once
// A real level scene as the game plays it, in process: the Gameplay scene loads the
// stored level, a pointer track (the level's solution, or any other) is played through
// the input system on the virtual clock, and the figures are watched every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drag/boundary_wall.h"
#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/pointer_track.h"
#include "engine/io/file_error.h"
#include "engine/io/prefs.h"
#include "engine/io/scene_list.h"
#include "engine/physics/collision.h"
#include "engine/platform/reachability.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/humanoid_rig.h"
#include "engine/puppet/puppet.h"
#include "game/game_manager.h"
#include "game/register_types.h"
#include "io/temp_dir.h"
#include "e2e/play_order.h"
#include "ragdoll/ragdoll_ref.h"

namespace e2e {

// Largest contact impulse with the ground that a limb has taken so far.
class GroundProbe : public rf::Behaviour {
 public:
  float largest = 0;
  void onCollisionEnter(const rf::Collision& c) override {
    if (c.gameObject && c.gameObject->compareTag("ground"))
      largest = std::max(largest, glm::length(c.impulse));
  }
};

struct Watch {
  float maxSpeed = 0;      // of any limb while the finger is down
  float maxStretch = 0;    // joint length over rest length, while whole
  float pastWall = -1e9f;  // how far a limb pivot went beyond a side or top wall
  float minY = 1e9f;       // lowest limb pivot
  bool finite = true;
};

class LevelRun {
 public:
  static std::string sceneName(int level) {
    char name[16];
    std::snprintf(name, sizeof name, "level%03d", level);
    return name;
  }

  rf::test::TempDir dir;
  rf::Engine engine;
  std::vector<rf::Puppet*> puppets;
  std::vector<GroundProbe*> probes;
  float wallX = 0, topY = 0;
  // Online whatever the machine's interfaces say, or the connectivity gate would
  // freeze a long level on a machine with no network.
  rf::FixedReachability online;

  LevelRun() {
    rf::Reachability::setCurrent(&online);
    rf::registerEngineTypes();
    game::registerTypes();
    rf::Prefs::open(dir.path());
    rf::Screen::setSize(540, 960);
    rf::installSystems(engine);
    engine.system<rf::InputSystem>().setLive(false);
    std::vector<rf::FileError> errors;
    EXPECT_TRUE(rf::useSceneFiles(engine.scenes(), errors)) << rf::formatErrors(errors);
  }
  ~LevelRun() {
    rf::Reachability::setCurrent(nullptr);
    GameManager::CameraShake.reset();
    GameManager::changeFOVCam.reset();
    rf::Prefs::close();
  }

  // Boots into the level through the game-state object, as a stored index would.
  void open(int level) {
    const int index = playIndex(level);
    ASSERT_GE(index, 0) << sceneName(level) << " is not in the play order";
    rf::Prefs::setInt("CurrentLevel", index);
    rf::Prefs::setInt("currentLevelText", index + 1);
    // A player who rated already: the rate-us popup would cover the level it opens at.
    rf::Prefs::setInt("RATEUSCONTER", 1);
    ASSERT_TRUE(engine.scenes().loadNow("Gameplay")) << engine.scenes().lastError();
    for (int i = 0; i < 10 && engine.scenes().activeScene()->name() != sceneName(level); ++i) engine.frame();
    ASSERT_EQ(engine.scenes().activeScene()->name(), sceneName(level));
    puppets = rf::findObjectsOfType<rf::Puppet>();
    ASSERT_FALSE(puppets.empty());
    for (rf::Puppet* p : puppets)
      for (int i = 0; i < p->muscleCount(); ++i)
        probes.push_back(p->muscle(i).body->gameObject()->addComponent<GroundProbe>());
    engine.frame();  // walls placed
    for (const char* tag : {"rightWall", "topWall"}) {
      rf::GameObject* w = rf::GameObject::findWithTag(tag);
      ASSERT_TRUE(w) << tag;
      (tag[0] == 'r' ? wallX : topY) =
          tag[0] == 'r' ? w->transform().position().x : w->transform().position().y;
    }
  }

  // The level's own solution, or the given track text.
  void play(const std::string& level, const std::string& trackYaml = {}) {
    const auto& meta = engine.scenes().activeScene()->metadata();
    auto it = meta.find("solution");
    ASSERT_TRUE(!trackYaml.empty() || it != meta.end()) << level << " has no solution";
    rf::FileError e;
    auto track = rf::PointerTrack::parse(trackYaml.empty() ? it->second : trackYaml, level, &e);
    ASSERT_TRUE(track) << e.str();
    engine.system<rf::InputSystem>().playTrack(std::move(*track));
  }

  bool won() const { return GameManager::instance && GameManager::instance->isWin; }
  bool anyBroken() const {
    for (auto* r : rf::findObjectsOfType<RagdollRef>())
      if (r->isbreakerOnly) return true;
    return false;
  }

  void frame(Watch& w) {
    engine.frame();
    const bool held = rf::Input::getMouseButton(0);
    for (rf::Puppet* p : puppets) {
      bool whole = true;
      for (int i = 0; i < p->muscleCount(); ++i) whole = whole && p->isConnected(i);
      for (int i = 0; i < p->muscleCount(); ++i) {
        rf::Rigidbody* b = p->muscle(i).body.get();
        const rf::vec3 x = b->position();
        w.finite = w.finite && std::isfinite(x.x + x.y + x.z);
        if (held) w.maxSpeed = std::max(w.maxSpeed, glm::length(b->velocity()));
        w.pastWall = std::max({w.pastWall, std::fabs(x.x) - wallX, x.y - topY});
        w.minY = std::min(w.minY, x.y);
        const int parent = p->muscle(i).parent;
        if (whole && parent >= 0) {
          const auto bones = rf::humanoid::bones();
          const float rest = glm::distance(bones[size_t(i)].pivot, bones[size_t(parent)].pivot);
          w.maxStretch = std::max(w.maxStretch, glm::distance(x, p->muscle(parent).body->position()) / rest);
        }
      }
    }
  }
  float largestGroundImpulse() const {
    float m = 0;
    for (auto* p : probes) m = std::max(m, p->largest);
    return m;
  }
};

}  // namespace e2e

#pragma once
// Shared set-up of the break tests: an engine on the virtual clock, a game-state object
// that never loads a level (its component stays disabled, so only Win is live), and
// humanoid figures with a record on the root and a head-break component on every limb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/io/prefs.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "engine/platform/progression_analytics.h"
#include "engine/puppet/humanoid_builder.h"
#include "engine/puppet/humanoid_rig.h"
#include "engine/puppet/puppet.h"
#include "game/game_manager.h"
#include "io/temp_dir.h"
#include "ragdoll/head_collision_break.h"
#include "ragdoll/ragdoll_ref.h"

namespace ragdoll_test {

// A lone collider with a tag, far from everything, for a trigger to be entered by.
inline rf::Collider& taggedCollider(const char* tag) {
  auto* g = rf::GameObject::create(std::string("collider ") + tag);
  g->setTag(tag);
  g->transform().setPosition({80, 80, 80});
  return *g->addComponent<rf::SphereCollider>();
}

struct Figure {
  rf::Humanoid h;
  RagdollRef* ref = nullptr;
  std::vector<headCollisionBreak*> limbs;  // muscle order

  rf::Puppet& puppet() const { return *h.puppet; }
  headCollisionBreak& limb(int muscle) const { return *limbs[static_cast<size_t>(muscle)]; }
  rf::GameObject& body(int muscle) const { return *h.puppet->muscle(muscle).body->gameObject(); }
};

class BreakTest : public ::testing::Test {
 protected:
  rf::test::TempDir dir;
  rf::Engine engine;
  rf::RecordingHaptics haptics;
  rf::RecordingProgressionAnalytics progression;
  GameManager* gm = nullptr;

  BreakTest() {
    rf::registerEngineTypes();
    rf::Prefs::open(dir.path());
    rf::Haptics::setCurrent(&haptics);
    rf::ProgressionAnalytics::setCurrent(&progression);
    auto* g = rf::GameObject::create("GameManager");
    g->setActive(false);
    gm = g->addComponent<GameManager>();
    gm->setEnabled(false);
    g->setActive(true);  // awake publishes the instance; start (level loading) never runs
  }
  ~BreakTest() override {
    rf::Haptics::setCurrent(nullptr);
    rf::ProgressionAnalytics::setCurrent(nullptr);
    rf::Prefs::close();
  }

  // Win calls since the last look. The game-state object is re-armed each time, so a
  // second call shows up instead of being swallowed by its once-per-level latch.
  int takeWins() {
    int n = 0;
    for (auto& e : progression.events) n += e.status == rf::ProgressionStatus::Complete;
    progression.events.clear();
    gm->isWin = false;
    return n;
  }

  Figure makeFigure(rf::vec3 at = {0, 0, 0}, int numberofRagdoll = 1, float ragdollNumber = 0,
                    const char* name = "figure") {
    rf::HumanoidOptions o;
    o.name = name;
    o.position = at;
    o.controller = "";
    Figure f;
    f.h = rf::buildHumanoid(o);
    f.ref = f.h.root->addComponent<RagdollRef>();
    f.ref->numberofRagdoll = numberofRagdoll;
    f.ref->ragdollNumber = ragdollNumber;
    for (int i = 0; i < f.h.puppet->muscleCount(); ++i)
      f.limbs.push_back(f.body(i).addComponent<headCollisionBreak>());
    return f;
  }

  rf::GameObject* makeBox(const char* name, const char* tag, rf::vec3 at, rf::vec3 size, bool body = false) {
    auto* g = rf::GameObject::create(name);
    g->setTag(tag);
    g->transform().setPosition(at);
    g->addComponent<rf::BoxCollider>()->setSize(size);
    if (body) g->addComponent<rf::Rigidbody>();
    return g;
  }

  static int connectedCount(const Figure& f) {
    int n = 0;
    for (int i = 0; i < f.h.puppet->muscleCount(); ++i) n += f.h.puppet->isConnected(i);
    return n;
  }
};

}  // namespace ragdoll_test

#pragma once
// A small world for the props and ambient behaviours: an engine on the virtual clock
// (1/60 s frames, 50 Hz physics) with the game's types registered, and helpers that
// make tagged objects, colliders and the contacts the engine would hand over.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/prefs.h"
#include "engine/physics/collision.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet_types.h"
#include "game/register_types.h"
#include "io/temp_dir.h"

namespace props_test {

class PropsTest : public ::testing::Test {
 protected:
  rf::test::TempDir dir;
  rf::Engine engine;

  PropsTest() {
    rf::registerEngineTypes();
    rf::registerPhysicsTypes();
    rf::registerPuppetTypes();
    game::registerTypes();
    rf::Prefs::open(dir.path());
  }
  ~PropsTest() override {
    rf::Time::setTimeScale(1);
    rf::Prefs::close();
  }

  rf::GameObject* object(const std::string& name, rf::vec3 pos = {0, 0, 0}, const std::string& tag = "",
                         rf::GameObject* parent = nullptr) {
    rf::GameObject* g = rf::GameObject::create(name, parent ? &parent->transform() : nullptr);
    g->transform().setPosition(pos);
    if (!tag.empty()) g->setTag(tag);
    return g;
  }
  // A weightless sphere (radius 0.1) with its own body: a stand-in for a limb.
  rf::GameObject* limb(const std::string& name, rf::vec3 pos, const std::string& tag = "ragdoll") {
    rf::GameObject* g = object(name, pos, tag);
    g->addComponent<rf::Rigidbody>()->setUseGravity(false);
    g->addComponent<rf::SphereCollider>()->setRadius(0.1f);
    return g;
  }
  // A collider on its own object far from everything, to hand to trigger callbacks.
  rf::Collider& tagged(const std::string& tag) {
    rf::GameObject* g = object("collider " + tag, {100, 100, 100}, tag);
    return *g->addComponent<rf::SphereCollider>();
  }
  // The contact a collider's behaviours get when an object with that tag strikes it.
  rf::Collision contactWith(const std::string& tag) {
    rf::Collision c;
    c.collider = &tagged(tag);
    c.gameObject = c.collider->gameObject();
    return c;
  }
  void seconds(double s) { engine.runFrames(static_cast<int>(s * 60.0 + 0.5)); }
  double now() const { return rf::Time::timeAsDouble(); }
};

}  // namespace props_test

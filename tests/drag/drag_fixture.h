#pragma once
// A small scene for the drag and camera behaviours: an engine on the virtual clock with
// physics, the game's types registered, and helpers for tagged parts.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet_types.h"
#include "game/game_manager.h"
#include "game/register_types.h"

namespace drag_test {

class DragFixture : public ::testing::Test {
 protected:
  rf::Engine engine;

  DragFixture() {
    rf::registerEngineTypes();
    rf::registerPhysicsTypes();
    rf::registerPuppetTypes();  // until the engine's own list carries it
    game::registerTypes();
    rf::Screen::setSize(1080, 2340);
  }
  ~DragFixture() override {
    GameManager::CameraShake.reset();
    GameManager::changeFOVCam.reset();
  }

  rf::GameObject* object(const std::string& name, rf::vec3 pos, rf::GameObject* parent = nullptr,
                         const std::string& tag = "") {
    rf::GameObject* g = rf::GameObject::create(name, parent ? &parent->transform() : nullptr);
    g->transform().setPosition(pos);
    if (!tag.empty()) g->setTag(tag);
    return g;
  }
  // A sphere collider (radius 0.2) with a body of its own unless told otherwise.
  rf::GameObject* part(const std::string& name, rf::vec3 pos, rf::GameObject* parent = nullptr,
                       const std::string& tag = "ragdoll", bool body = true) {
    rf::GameObject* g = object(name, pos, parent, tag);
    if (body) g->addComponent<rf::Rigidbody>()->setUseGravity(false);
    g->addComponent<rf::SphereCollider>()->setRadius(0.2f);
    return g;
  }
  void seconds(float s) { engine.runFrames(static_cast<int>(s * 60.0f + 0.5f)); }
};

}  // namespace drag_test

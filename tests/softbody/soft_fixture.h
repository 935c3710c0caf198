#pragma once
// A small world for the soft bodies: an engine on the virtual clock with physics, a
// floor whose top is at y = 0, and helpers that place soft blocks and read them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/softbody/soft_body.h"

namespace soft_test {

class SoftFixture : public ::testing::Test {
 protected:
  rf::Engine engine;
  rf::GameObject* floor = nullptr;

  SoftFixture() {
    rf::registerEngineTypes();
    floor = rf::GameObject::create("Floor");
    floor->setTag("ground");
    floor->transform().setPosition(rf::vec3(0, -0.5f, 0));
    floor->addComponent<rf::BoxCollider>()->setSize(rf::vec3(40, 1, 40));
  }

  rf::SoftBody* block(rf::vec3 pos, float mass = 1, const std::string& name = "Jelly") {
    rf::GameObject* g = rf::GameObject::create(name);
    g->transform().setPosition(pos);
    auto* b = g->addComponent<rf::SoftBody>();
    b->mass = mass;
    return b;
  }
  void seconds(float s) { engine.runFrames(static_cast<int>(s * 60.0f + 0.5f)); }

  static float lowestY(const rf::SoftBody& b) {
    float y = 1e30f;
    for (int i = 0; i < b.particleCount(); ++i) y = std::min(y, b.particlePosition(i).y);
    return y;
  }
  static bool finite(const rf::SoftBody& b) {
    for (int i = 0; i < b.particleCount(); ++i) {
      const rf::vec3 p = b.particlePosition(i), v = b.particleVelocity(i);
      if (!std::isfinite(p.x + p.y + p.z + v.x + v.y + v.z)) return false;
    }
    return true;
  }
};

}  // namespace soft_test

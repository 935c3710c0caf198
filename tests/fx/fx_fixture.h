#pragma once
// An engine with every system and one empty scene, on the virtual clock.
#include <gtest/gtest.h>

#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"

namespace fx_test {

struct FxTest : ::testing::Test {
  FxTest() {
    rf::installSystems(engine);
    engine.scenes().addScene("fx-test", [](rf::Scene&, std::string&) { return true; });
    engine.scenes().loadNow("fx-test");
  }
  static rf::GameObject* make(const char* name, rf::vec3 position = rf::vec3(0)) {
    auto* g = rf::GameObject::create(name);
    g->transform().setPosition(position);
    return g;
  }
  // A static wall of `size`, drawn as a box.
  static rf::GameObject* wall(const char* name, rf::vec3 position, rf::vec3 size) {
    auto* g = make(name, position);
    g->transform().setLocalScale(size);
    g->addComponent<rf::BoxCollider>();
    auto* r = g->addComponent<rf::MeshRenderer>();
    r->setMesh("box");
    r->setMaterial("glass");
    return g;
  }
  // A ball flying along +z.
  static rf::Rigidbody* ball(rf::vec3 position, float speed, float mass = 1, const char* tag = "Untagged") {
    auto* g = make("ball", position);
    g->setTag(tag);
    g->addComponent<rf::SphereCollider>()->setRadius(0.15f);
    auto* rb = g->addComponent<rf::Rigidbody>();
    rb->setMass(mass);
    rb->setUseGravity(false);
    rb->setVelocity({0, 0, speed});
    return rb;
  }
  rf::Engine engine;
};

}  // namespace fx_test

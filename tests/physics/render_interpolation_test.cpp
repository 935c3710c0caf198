#include <gtest/gtest.h>

#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"

namespace {

// Sees the transforms the way the renderer does: after physics' render hook.
struct DrawProbe : rf::System {
  rf::Transform* watched = nullptr;
  std::vector<float> drawnX;
  int order() const override { return 500; }
  void render() override { drawnX.push_back(watched->position().x); }
};

TEST(RenderInterpolation, SteadyMotionIsDrawnWithoutRepeatsAndGameCodeSeesSteppedPoses) {
  rf::Engine engine;
  rf::installSystems(engine);
  auto& probe = engine.system<DrawProbe>();
  auto* g = rf::GameObject::create("ball");
  g->addComponent<rf::SphereCollider>();
  auto* rb = g->addComponent<rf::Rigidbody>();
  rb->setUseGravity(false);
  rb->setDrag(0);
  probe.watched = &g->transform();
  engine.runFrames(3);
  rb->setVelocity({6, 0, 0});  // 0.12 per step, 0.1 per frame
  engine.runFrames(3);
  probe.drawnX.clear();
  for (int i = 0; i < 24; ++i) {
    engine.frame();
    EXPECT_FLOAT_EQ(g->transform().position().x, rb->position().x)
        << "outside drawing the stepped pose stays";
  }
  for (size_t i = 1; i < probe.drawnX.size(); ++i) {
    float d = probe.drawnX[i] - probe.drawnX[i - 1];
    EXPECT_NEAR(d, 0.1f, 0.021f) << "frame " << i << ": steady motion is drawn evenly";
  }

  // A transform moved by game code is still a teleport, drawn where it was put.
  g->transform().setPosition({-5, 0, 0});
  engine.runFrames(2);  // at least one step
  EXPECT_LT(rb->position().x, -4.5f);
  EXPECT_LT(probe.drawnX.back(), -4.5f);
}

}  // namespace

// The figure's animated pose follows its body: a figure flung away from where it stood
// flies free and recovers where it lands, never drawn back to its start.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/anim_system.h"
#include "engine/anim/anim_types.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/humanoid_builder.h"
#include "engine/puppet/humanoid_rig.h"
#include "engine/puppet/puppet.h"
#include "engine/puppet/puppet_system.h"
#include "engine/puppet/puppet_types.h"

namespace {

namespace hm = rf::humanoid;
using rf::vec3;

// A standing figure on a wide floor, thrown as the drag controller leaves it: limp
// while held (pin weight 0.01), 0.55 from the release on.
struct PuppetFollowTest : ::testing::Test {
  PuppetFollowTest() {
    rf::registerPhysicsTypes();
    rf::registerAnimTypes();
    rf::registerPuppetTypes();
    engine.system<rf::PhysicsSystem>();
    engine.system<rf::AnimSystem>();
    engine.system<rf::PuppetSystem>();
    auto* floor = rf::GameObject::create("floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<rf::BoxCollider>()->setSize({60, 1, 60});
    rf::HumanoidOptions o;
    o.name = "Dummy";
    figure = rf::buildHumanoid(o);
    figure.animator->play("standing");
    puppet = figure.puppet;
    run(0.5f);
  }
  void run(float seconds) { engine.runFrames(static_cast<int>(std::lround(seconds * 60))); }
  rf::Rigidbody* body(int i) const { return puppet->muscle(i).body.get(); }
  vec3 centre() const {
    vec3 c(0);
    float m = 0;
    for (int i = 0; i < puppet->muscleCount(); ++i) c += body(i)->worldCenterOfMass() * body(i)->mass(), m += body(i)->mass();
    return c / m;
  }
  vec3 momentumVelocity() const {
    vec3 p(0);
    float m = 0;
    for (int i = 0; i < puppet->muscleCount(); ++i) p += body(i)->velocity() * body(i)->mass(), m += body(i)->mass();
    return p / m;
  }
  // The finger's throw: every limb on its way at v, then let go.
  void thrown(vec3 v) {
    puppet->pinWeight = 0.01f;
    run(0.1f);
    for (int i = 0; i < puppet->muscleCount(); ++i) body(i)->setVelocity(v);
    puppet->pinWeight = 0.55f;
  }

  rf::Engine engine;
  rf::Humanoid figure;
  rf::Puppet* puppet = nullptr;
};

TEST_F(PuppetFollowTest, AThrownFigureFliesFreeAndGetsUpWhereItLands) {
  ASSERT_NEAR(body(hm::Pelvis)->position().y, 1.0f, 0.1f);
  thrown({6, 5, 0});
  run(0.2f);
  // Nothing holds it back in the air: only gravity acts on the figure as a whole.
  const vec3 v = momentumVelocity();
  EXPECT_NEAR(v.x, 6.0f, 0.3f);
  EXPECT_FALSE(puppet->onGround());
  run(5);
  const vec3 landed = body(hm::Pelvis)->position();
  EXPECT_GT(landed.x, 3.5f) << "drawn back toward where it stood";
  EXPECT_TRUE(puppet->onGround());
  EXPECT_EQ(puppet->getUpProgress(), 1.0f);
  EXPECT_NEAR(landed.y, 1.0f, 0.15f) << "stands again";
  EXPECT_GT(body(hm::Head)->position().y, 1.5f);
  // And stays where it got up.
  run(2);
  EXPECT_LT(glm::distance(body(hm::Pelvis)->position(), landed), 0.2f);
}

TEST_F(PuppetFollowTest, AStandingFigureHoldsItsPlaceAndAPushedOneStandsWhereItStops) {
  const vec3 start = body(hm::Pelvis)->position();
  run(2);
  EXPECT_LT(glm::distance(body(hm::Pelvis)->position(), start), 0.05f) << "a pinned figure stays put";
  // A light shove is taken back: the placement stays where the figure stood.
  body(hm::Chest)->setVelocity({0.6f, 0, 0});
  run(2);
  EXPECT_LT(glm::distance(body(hm::Pelvis)->position(), start), 0.1f);
  // Knocked down and slid away, it gets up there.
  thrown({4, 0.5f, 0});
  run(5);
  const vec3 now = body(hm::Pelvis)->position();
  EXPECT_GT(now.x - start.x, 1.0f);
  EXPECT_NEAR(now.y, 1.0f, 0.15f);
}

TEST_F(PuppetFollowTest, WithoutFollowingTheFigureIsDrawnBackToTheSkeleton) {
  puppet->followBody = false;
  thrown({4, 3, 0});
  run(6);
  EXPECT_LT(std::fabs(body(hm::Pelvis)->position().x), 0.5f) << "the old rubber band";
}

}  // namespace

#include <cmath>

#include "engine/physics/physics.h"
#include "hazard_fixture.h"
#include "hazards/fans.h"

namespace hazard_test {
namespace {

fanZo* makeFan(const rf::quat& turn) {
  auto* g = rf::GameObject::create("fan");
  g->transform().setRotation(turn);
  auto* f = g->addComponent<fanZo>();
  f->enabled();
  return f;
}

// The five rays start at the fan and at +-1, +-2 along world x, whatever the fan's turn:
// a part on each of those lines is pushed, parts between them are not.
TEST_F(HazardTest, TheFiveFanRaysStartOneUnitApartAlongWorldX) {
  const rf::vec3 turns[] = {{0, 0, 0}, {0, 0, 45}, {-90, 0, 0}, {-90, 0, 30}};
  float z = 0;
  for (const rf::vec3& e : turns) {
    SCOPED_TRACE(::testing::Message() << "fan turned " << e.x << ", " << e.y << ", " << e.z);
    z += 50;
    fanZo* fan = makeFan(rf::math::euler(e));
    fan->transform().setPosition({0, 0, z});
    const rf::vec3 f = fan->transform().forward();
    std::vector<std::pair<float, Limb>> parts;
    for (float x : {-2.0f, -1.5f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 1.5f, 2.0f})
      parts.emplace_back(x, makeLimb(rf::vec3(0, 0, z) + rf::vec3(x, 0, 0) + f * 3.0f, "BodyPart", false));
    stepOnce();
    for (auto& [x, part] : parts) {
      const bool onARay = std::fabs(x - std::round(x)) < 1e-6;
      const float along = glm::dot(part.velocity(), f);
      if (onARay)
        EXPECT_GT(along, 0.5f) << "the part at x " << x;
      else
        EXPECT_NEAR(glm::length(part.velocity()), 0, 1e-4) << "the part at x " << x;
    }
    for (auto& [x, part] : parts) part.go->setActive(false);
    fan->setEnabled(false);
  }
}

TEST_F(HazardTest, TwiceTheDistanceGivesAQuarterOfTheForce) {
  fanZo* fan = makeFan(rf::quat(1, 0, 0, 0));  // blows along +z
  // Heavy parts barely move between the frames' pushes, so each keeps its distance.
  Limb near = makeLimb({0, 0, 2.1f}, "BodyPart", false, nullptr, 1000);  // face at 2
  Limb far = makeLimb({1, 0, 4.1f}, "BodyPart", false, nullptr, 1000);   // face at 4, on the +dist1 ray
  stepOnce();
  ASSERT_GT(near.velocity().z, 0);
  // The rays meet the faces a collision margin short of 2 and 4: take their own hits.
  rf::RaycastHit h1, h2;
  ASSERT_TRUE(rf::Physics::raycast({0, 0, 0}, {0, 0, 1}, h1));
  ASSERT_TRUE(rf::Physics::raycast({1, 0, 0}, {0, 0, 1}, h2));
  EXPECT_NEAR(h2.distance / h1.distance, 2, 0.01);
  const float ratio = (h2.distance * h2.distance) / (h1.distance * h1.distance);
  EXPECT_NEAR(near.velocity().z / far.velocity().z, ratio, 1e-3);
  EXPECT_NEAR(fan->distanceToTarget, 0, 1e-6) << "the last ray (-dist2) met nothing";
}

TEST_F(HazardTest, AnObstacleShieldsWhatLiesBehindItAndLeavesTheDistanceAlone) {
  fanZo* fan = makeFan(rf::quat(1, 0, 0, 0));
  // One part across the first four rays, a wall in front of the fifth.
  Limb wide = makeLimb({0.5f, 0, 3}, "BodyPart", false, nullptr, 1000);
  wide.go->getComponent<rf::BoxCollider>()->setSize({4, 0.2f, 0.2f});
  makeBox("wall", "Untagged", {-2, 0, 1.5f}, {0.3f, 1, 0.2f});
  Limb hidden = makeLimb({-2, 0, 3}, "BodyPart", false);
  stepOnce();
  EXPECT_NEAR(glm::length(hidden.velocity()), 0, 1e-5);
  EXPECT_GT(wide.velocity().z, 0);
  EXPECT_NEAR(fan->distanceToTarget, 2.9f, 1e-2) << "the fourth ray's hit: the wall left it";
}

TEST_F(HazardTest, WindNeverGrowsPastItsClosestDistance) {
  const float atFace = hazards::windForce(1000, hazards::kMinWindDistance);
  EXPECT_EQ(hazards::windForce(1000, 0), atFace);
  EXPECT_EQ(hazards::windForce(1000, 0.01f), atFace);
  EXPECT_FLOAT_EQ(hazards::windForce(1000, 2), 250);
  EXPECT_TRUE(std::isfinite(atFace));
}

class TriggerFanTest : public HazardTest {
 protected:
  fan_trigger* fan = nullptr;
  TriggerFanTest() {
    auto* g = rf::GameObject::create("fan");
    g->transform().setRotation(rf::math::euler(-90, 0, 0));  // blows up
    auto* box = g->addComponent<rf::BoxCollider>();
    box->setIsTrigger(true);
    box->setSize({6, 6, 6});
    fan = g->addComponent<fan_trigger>();
  }
};

TEST_F(TriggerFanTest, EveryBodyInsideIsPushedAlongTheFanByTheInverseSquare) {
  const rf::vec3 up = fan->transform().forward();
  Limb one = makeLimb({1, 0, 0}, "Untagged", false);  // no tag test
  Limb two = makeLimb({0, 0, 2}, "ragdoll", false);
  makeBox("static", "Untagged", {-1, -1, 0}, {0.2f, 0.2f, 0.2f});  // no body: skipped
  engine.runFrames(2);
  stepOnce();
  EXPECT_GT(glm::dot(one.velocity(), up), 0);
  EXPECT_NEAR(glm::length(one.velocity() - up * glm::dot(one.velocity(), up)), 0, 1e-3) << "along the fan only";
  EXPECT_NEAR(glm::dot(one.velocity(), up) / glm::dot(two.velocity(), up), 4, 0.05);
}

TEST_F(TriggerFanTest, ABodyOnTheFansCentreGetsTheStrongestFinitePush) {
  Limb centre = makeLimb({0, 0, 0}, "Untagged", false);
  runSeconds(0.1f);  // five steps: the overlap begins, then stays
  const rf::vec3 v = centre.velocity();
  ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  const float strongest = hazards::windForce(fan->forceStrength, 0) / 2 * 0.02f;
  EXPECT_GT(glm::dot(v, fan->transform().forward()), 0);
  EXPECT_LE(glm::dot(v, fan->transform().forward()), 5 * strongest + 1e-3) << "at most five steps of it";
}

TEST_F(HazardTest, TheTornadoLiftsAndSpinsBodiesOfItsOwnCollidersInReach) {
  auto* g = rf::GameObject::create("tornado");
  auto* t = g->addComponent<TornadoMovement>();
  Limb in = makeLimb({2, 0, 0}, "Untagged", false);
  Limb out = makeLimb({7, 0, 0}, "Untagged", false);
  // A body whose only collider sits on a child object: not its own collider.
  Limb carried = makeLimb({0, 2, 0}, "Untagged", false);
  carried.col->setEnabled(false);
  auto* child = rf::GameObject::create("child", &carried.go->transform());
  child->addComponent<rf::SphereCollider>()->setRadius(0.1f);
  runSeconds(1);
  EXPECT_NEAR(in.velocity().y, t->tornadoUpwardForce / 2, 0.15f) << "5 per second on 2 kg for a second";
  EXPECT_GT(in.rb->angularVelocity().y, 0);
  EXPECT_NEAR(in.rb->angularVelocity().x, 0, 1e-4);
  EXPECT_NEAR(glm::length(out.velocity()), 0, 1e-5);
  EXPECT_NEAR(glm::length(carried.velocity()), 0, 1e-5);
  EXPECT_EQ(g->transform().position(), rf::vec3(0)) << "the tornado itself stays";
}

TEST_F(HazardTest, APausedTornadoAppliesNothing) {
  rf::GameObject::create("tornado")->addComponent<TornadoMovement>();
  Limb in = makeLimb({1, 0, 0}, "Untagged", false);
  rf::Time::setTimeScale(0);
  runSeconds(1);
  rf::Time::setTimeScale(1);
  stepOnce();
  EXPECT_LT(in.velocity().y, 0.1f) << "only the frames after the pause";
}

}  // namespace
}  // namespace hazard_test

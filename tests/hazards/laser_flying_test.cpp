// The laser, the bridge, the helicopter volume and the spawner.
#include <string>

#include "drag/follow_camera_zo.h"
#include "engine/core/time.h"
#include "engine/fx/beam_effect.h"
#include "engine/physics/collision.h"
#include "game/register_types.h"
#include "hazards/bridge_break.h"
#include "hazards/helicopter_trigger.h"
#include "hazards/laser_beam.h"
#include "hazards/laser_instance.h"
#include "hazards/laser_target.h"
#include "hazards/spawner_carinitiate_zo.h"
#include "ragdoll/break_fixture.h"

namespace ragdoll_test {
namespace {

// Registration sits in the fixture's constructor, so it runs before any test body builds an
// object.
class FlyingTest : public BreakTest {
 protected:
  FlyingTest() { game::registerTypes(); }

  // A harmful beam at `from`, pointing along +z.
  static LaserBeam* beamAt(rf::vec3 from) {
    // No rotation is set, so the default orientation gives the +z direction. A caller must place
    // the beam on the -z side of what it should hit.
    auto* g = rf::GameObject::create("Beam");
    g->transform().setPosition(from);
    g->addComponent<rf::BeamEffect>();
    return g->addComponent<LaserBeam>();
  }
};

// The four lanes burn during the same frames, 10 units apart in x, so a lane's row alone accounts
// for its result. The order matters: figures and targets first, one frame, then the beams, one
// more frame, then the switch-off, and only then the second of burning.
TEST_F(FlyingTest, TheBeamBurnsOnlyALimbItReachesFirstThatHasATarget) {
  struct Row {
    const char* what;
    bool target, wall, switchedOff;
    float health;  // after one second
  };
  // A target starts at 100 and loses 30 a second, which leaves 70 after one second. The -1 is
  // never compared, because the health check skips lanes without a target.
  const Row rows[] = {
      {"a clear shot at a target", true, false, false, 70},
      {"a wall in front of the limb", true, true, false, 100},
      {"a beam fading out", true, false, true, 100},
      {"a limb without a target", false, false, false, -1},
  };
  struct Lane {
    Figure f;
    LaserBeam* beam;
    LaserTarget* target;
  };
  std::vector<Lane> lanes;
  makeBox("floor", "Untagged", {0, -0.5f, 0}, {100, 1, 100});  // the figures stand in the beams
  float x = 0;
  for (const Row& r : rows) {
    // The increment runs first, so the lanes stand at x = 10, 20, 30 and 40, and the wall below
    // uses the same new x.
    Lane l{makeFigure({x += 10, 0, 0}), nullptr, nullptr};
    rf::GameObject& chest = l.f.body(rf::humanoid::Chest);
    if (r.target) l.target = chest.addComponent<LaserTarget>();
    // The wall stands about halfway between the chest and the beam, which starts 3 units in front
    // of it.
    if (r.wall) makeBox("wall", "Untagged", {x, 1, -1.5f}, {1, 3, 0.2f});
    lanes.push_back(std::move(l));
  }
  // A target takes its health from startHealth on its first frame, so the beams are made only
  // after that.
  engine.frame();
  for (size_t i = 0; i < lanes.size(); ++i) {
    lanes[i].beam = beamAt(lanes[i].f.body(rf::humanoid::Chest).transform().position() + rf::vec3(0, 0, -3));
    // Five seconds is longer than the rest of the test, about 3.4 s, so this beam is still fading
    // when the last checks run.
    if (rows[i].switchedOff) lanes[i].beam->gameObject()->getComponent<rf::BeamEffect>()->fadeTime = 5;
  }
  // The beam gets one frame of its own before the switch-off, so the row covers a running beam
  // that fades and not one that never began.
  engine.frame();
  for (size_t i = 0; i < lanes.size(); ++i)
    if (rows[i].switchedOff) lanes[i].beam->gameObject()->getComponent<rf::BeamEffect>()->switchOff();
  engine.runFrames(60);
  for (size_t i = 0; i < lanes.size(); ++i) {
    SCOPED_TRACE(rows[i].what);
    // At 60 frames a second one frame burns 0.5, so a tolerance of 0.6 allows a single frame of
    // difference in when the damage starts.
    if (lanes[i].target) EXPECT_NEAR(lanes[i].target->health, rows[i].health, 0.6f);
    EXPECT_FALSE(lanes[i].f.limb(rf::humanoid::Chest).hasHitGround);
  }
  EXPECT_EQ(takeWins(), 0);

  // The clear shot: 100 / 30 = 3.3 s in all.
  engine.runFrames(138);
  // Now 1 + 60 + 138 = 199 frames have passed since the beams were made. At 0.5 a frame that is at
  // most 99.5 of the 100, so the limb must still hold; the four frames that follow carry it past
  // zero.
  EXPECT_FALSE(lanes[0].f.limb(rf::humanoid::Chest).hasHitGround);
  engine.runFrames(4);
  EXPECT_TRUE(lanes[0].f.limb(rf::humanoid::Chest).hasHitGround) << "burnt through";
  // At least one, not exactly one: the beam stays on the limb, and each hit at zero health breaks
  // it again.
  EXPECT_GE(takeWins(), 1);
  // Starts at 1 because lane 0 is the figure that was meant to break.
  for (size_t i = 1; i < lanes.size(); ++i) EXPECT_FALSE(lanes[i].f.ref->isbreakerOnly) << rows[i].what;
}

TEST_F(FlyingTest, ATargetAtZeroBreaksItsLimbOnEveryFurtherHit) {
  Figure f = makeFigure();
  auto* t = f.body(rf::humanoid::Head).addComponent<LaserTarget>();
  // Has to be set before the first frame, since health is copied from it then.
  t->startHealth = 1;
  engine.frame();
  EXPECT_EQ(t->health, 1) << "set from startHealth on the first frame";
  // Halves are exact in floating point, so 1 - 0.5 - 0.5 lands on 0 without rounding. The check
  // for a break at exactly zero depends on that.
  t->TakeDamage(0.5f);
  EXPECT_FALSE(f.limb(rf::humanoid::Head).hasHitGround);
  t->TakeDamage(0.5f);
  EXPECT_TRUE(f.limb(rf::humanoid::Head).hasHitGround) << "at exactly zero";
  EXPECT_EQ(t->headCollisionBreak.get(), &f.limb(rf::humanoid::Head));
  EXPECT_EQ(takeWins(), 1);
  EXPECT_EQ(gm->wonBy, "laser");
  t->TakeDamage(0.1f);
  // takeWins counts from its previous call, so this 1 is a new win and not the earlier one read
  // twice.
  EXPECT_EQ(takeWins(), 1) << "no latch: explode runs again";
}

TEST_F(FlyingTest, TheEmitterMakesItsBeamAtTheSpawnPoint) {
  auto* tmpl = rf::GameObject::create("Laser beam");
  // Switched off before the components are added, so the template itself never runs as a beam.
  tmpl->setActive(false);
  tmpl->addComponent<rf::BeamEffect>();
  tmpl->addComponent<LaserBeam>();
  auto* emitter = rf::GameObject::create("Emitter");
  emitter->transform().setPosition({1, 2, 3});
  auto* point = rf::GameObject::create("Muzzle", &emitter->transform());
  point->transform().setLocalPosition({0, 0.5f, 0});
  // A turn of 90 degrees about y carries +z to +x, which gives the forward of (1, 0, 0) checked
  // below. The height is 2 from the emitter plus 0.5 from the muzzle.
  point->transform().setLocalEulerAngles({0, 90, 0});
  auto* e = emitter->addComponent<InstanceLaser>();
  // Both fields must be filled before the first frame, when the emitter makes its copy.
  e->laserTemplate = tmpl;
  e->spawnPoint = point;
  engine.frame();
  ASSERT_TRUE(e->Instance);
  EXPECT_TRUE(e->Instance->activeInHierarchy());
  // The muzzle gives the pose, but the copy hangs under the emitter.
  EXPECT_EQ(e->Instance->transform().parent(), &emitter->transform());
  EXPECT_LT(rf::math::distance(e->Instance->transform().position(), {1, 2.5f, 3}), 1e-5f);
  EXPECT_LT(rf::math::distance(e->Instance->transform().forward(), {1, 0, 0}), 1e-5f);
  EXPECT_EQ(e->LaserScript->gameObject(), e->Instance.get());
  EXPECT_EQ(e->LaserScript2->gameObject(), e->Instance.get());
  EXPECT_FALSE(tmpl->activeSelf()) << "the template stays put away";
}

TEST_F(FlyingTest, AStrikeOnAPlankBringsTheWholeBridgeDownOnce) {
  auto* bridge = rf::GameObject::create("Bridge");
  auto* child = bridge->addComponent<bridgechild>();
  std::vector<rf::Rigidbody*> planks;
  for (int i = 0; i < 4; ++i) {
    auto* p = makeBox("plank", "bridgeChild", {float(i), 2, 0}, {0.9f, 0.1f, 1}, true);
    p->transform().setParent(&bridge->transform());
    planks.push_back(p->getComponent<rf::Rigidbody>());
    // Kinematic planks ignore gravity, so the bridge stays up until something clears the flag.
    planks.back()->setIsKinematic(true);
    child->bridge.emplace_back(p);
  }
  // The striker is given no link to the bridge; the plank named in the collision leads it there.
  auto* striker = rf::GameObject::create("Ball")->addComponent<bridgeBreak>();
  engine.frame();

  rf::Collision c;
  c.gameObject = makeBox("rock", "Untagged", {0, 5, 0}, {1, 1, 1});
  striker->onCollisionEnter(c);
  for (auto* rb : planks) EXPECT_TRUE(rb->isKinematic()) << "not a plank";

  c.gameObject = planks[2]->gameObject();
  striker->onCollisionEnter(c);
  for (auto* rb : planks) EXPECT_FALSE(rb->isKinematic());
  // Half a second of falling at 9.8 covers about 1.2 units, taking a plank from 2 to about 0.8,
  // well below the limit of 1.5.
  engine.runFrames(30);
  const float fallen = planks[0]->transform().position().y;
  EXPECT_LT(fallen, 1.5f) << "the planks fall";
  striker->onCollisionEnter(c);  // a second strike
  for (auto* rb : planks) EXPECT_FALSE(rb->isKinematic());
  engine.frame();
  EXPECT_LT(planks[0]->transform().position().y, fallen) << "still falling, nothing reset";
}

TEST_F(FlyingTest, AFigureInTheHelicopterVolumeSwitchesTheFollowCameraOn) {
  auto* cam = rf::GameObject::create("Main Camera");
  auto* follow = cam->addComponent<FollowCameraZo>();
  // The handlers are called directly and no frame runs, so the volume alone can switch this on.
  follow->setEnabled(false);
  auto* h = rf::GameObject::create("Heli")->addComponent<HelliTrigger>();
  h->onTriggerEnter(taggedCollider("ragdoll"));  // no camera set: nothing to do
  h->mainCam = cam;
  h->onTriggerEnter(taggedCollider("breaker"));
  EXPECT_FALSE(follow->enabled());
  h->onTriggerEnter(taggedCollider("ragdoll"));
  EXPECT_TRUE(follow->enabled());
}

TEST_F(FlyingTest, TheSpawnerSendsACopyOnItsFirstFrameThenOneEveryInterval) {
  auto* car = rf::GameObject::create("Car");
  car->setActive(false);
  auto* s = rf::GameObject::create("Spawner");
  s->transform().setPosition({4, 1, 2});
  auto* sp = s->addComponent<CarinitiateZo>();
  sp->objectToInstantiate = car;
  auto copies = [] {
    std::vector<rf::GameObject*> out;
    rf::forEachObject([&](rf::GameObject* g) {
      // The name leaves out the template "Car", and the active check means a copy left switched
      // off like its template would not count.
      if (g->name() == "Car(Clone)" && g->activeInHierarchy()) out.push_back(g);
    });
    return out;
  };
  EXPECT_TRUE(copies().empty());
  engine.frame();
  ASSERT_EQ(copies().size(), 1u) << "on the first frame";
  const rf::Transform& first = copies()[0]->transform();
  EXPECT_LT(rf::math::distance(first.position(), {4, 1, 2}), 1e-5f);
  const rf::quat want = rf::math::euler({45, 180, 0});
  // A quaternion and its negative are the same turn, so the sign of the dot product is dropped.
  EXPECT_GT(std::abs(glm::dot(first.rotation(), want)), 0.99999f);
  engine.runFrames(177);  // 2.95 s
  EXPECT_EQ(copies().size(), 1u);
  // The first copy left on frame 1, so the next is due near frame 181. The checks stand on either
  // side of it, at frames 178 and 184.
  engine.runFrames(6);
  EXPECT_EQ(copies().size(), 2u) << "the second at 3 s";
  engine.runFrames(180);
  EXPECT_EQ(copies().size(), 3u);
  s->setActive(false);
  // 400 frames are more than two intervals of 180, so a spawner that still ran would have added
  // copies.
  engine.runFrames(400);
  EXPECT_EQ(copies().size(), 3u) << "an inactive spawner sends nothing";
}

}  // namespace
}  // namespace ragdoll_test

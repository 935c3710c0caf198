/*
 * Throws balls at glass panes and checks when a pane shatters, what happens to the striker and how
 * long the shards last. Solid panes are judged by the contact, trigger panes by the speed of what
 * enters, and a breaker tag can limit what may break a pane. Each test sets pane and ball up
 * first, then runs enough frames for the ball to arrive.
 */
#include "engine/fx/glass_pane.h"

#include "engine/core/reflect.h"
#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/render/render_system.h"
#include "fx_fixture.h"

namespace fx_test {
namespace {

TEST_F(FxTest, APaneStruckFastOrHardShattersAndASoftTouchLeavesItWhole) {
  struct Row {
    const char* what;
    float speed, mass;
    const char* tag;
    const char* breakerTag;
    bool shatters;
  };
  // The two slow rows differ only in mass: a momentum of 1.5 leaves the pane whole, 18 breaks it.
  // The last two rows differ only in the ball's tag.
  const Row rows[] = {
      {"fast", 9, 1, "Untagged", "", true},
      {"slow and light", 1.5f, 1, "Untagged", "", false},
      {"slow but heavy", 1.5f, 12, "Untagged", "", true},
      {"fast, but not the breaker the pane waits for", 9, 1, "Untagged", "breaker", false},
      {"fast and the breaker it waits for", 9, 1, "breaker", "breaker", true},
  };
  struct Lane {
    rf::GlassPane* pane;
    rf::Rigidbody* ball;
  };
  std::vector<Lane> lanes;
  float x = 0;
  for (const Row& r : rows) {
    auto* pane = wall("pane", {x, 1, 0}, {1.5f, 1.5f, 0.04f})->addComponent<rf::GlassPane>();
    pane->breakerTag = r.breakerTag;
    lanes.push_back({pane, ball({x, 1, -0.6f}, r.speed, r.mass, r.tag)});
    // Lanes are 5 apart and panes 1.5 wide, so no ball can touch a neighbour's pane.
    x += 5;
  }
  // In 40 frames (2/3 s) even the slow ball would travel 1.0, from z = -0.6 to 0.4, if nothing
  // stopped it. Ending below 0 therefore proves that the pane held.
  engine.runFrames(40);
  for (size_t i = 0; i < lanes.size(); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.what);
    rf::GlassPane& pane = *lanes[i].pane;
    EXPECT_EQ(pane.isShattered(), r.shatters);
    EXPECT_EQ(pane.gameObject()->getComponent<rf::Collider>()->enabled(), !r.shatters);
    EXPECT_EQ(pane.gameObject()->getComponent<rf::MeshRenderer>()->enabled(), !r.shatters);
    // Compared as booleans, so a whole pane must also have no more than 8 shards.
    EXPECT_EQ(pane.shardCount() > 8, r.shatters);
    const float z = lanes[i].ball->position().z;
    if (r.shatters)
      EXPECT_GT(z, 0.1f) << "the striker carries on through";
    else
      EXPECT_LT(z, 0.0f) << "the pane stops it";
  }
}

TEST_F(FxTest, ShardsFallAndAreGoneAfterTheirLifetime) {
  auto* pane = wall("pane", {0, 2, 0}, {1, 1, 0.04f})->addComponent<rf::GlassPane>();
  pane->shardLifetime = 1;
  pane->fadeTime = 0.5f;
  // Called by name through reflection, which fails if the method is not registered under it.
  ASSERT_TRUE(rf::callMethod(*pane, "shatter"));
  EXPECT_TRUE(pane->isShattered());
  auto& rs = engine.system<rf::RenderSystem>();
  // Gathers by hand, so the shards can be inspected before any frame has aged them.
  rs.gather();
  ASSERT_EQ(rs.frame().worldRanges.size(), 1u);
  EXPECT_TRUE(rs.frame().worldRanges[0].material->transparent()) << "shards look like the pane";
  const int shards = pane->shardCount();
  EXPECT_GT(shards, 8);
  engine.runFrames(30);
  EXPECT_EQ(pane->shardCount(), shards);
  // 65 frames in all, about 1.08 s, just past the lifetime of 1 s.
  engine.runFrames(35);
  EXPECT_EQ(pane->shardCount(), 0);

  pane->shatter();  // once only
  EXPECT_EQ(pane->shardCount(), 0);
}

TEST_F(FxTest, ATriggerPaneBreaksOnTheSpeedOfWhatEntersIt) {
  auto* g = wall("pane", {0, 1, 0}, {1.5f, 1.5f, 0.04f});
  g->getComponent<rf::BoxCollider>()->setIsTrigger(true);
  auto* pane = g->addComponent<rf::GlassPane>();
  rf::Rigidbody* slow = ball({0, 1, -0.5f}, 1);
  // At speed 1 the ball gets from z = -0.5 to about 0.17, right through the pane's volume.
  engine.runFrames(40);
  EXPECT_FALSE(pane->isShattered());
  EXPECT_GT(slow->position().z, 0.1f) << "a trigger pane never stops anything";
  ball({0, 1, -0.5f}, 8);
  engine.runFrames(10);
  EXPECT_TRUE(pane->isShattered());
}

}  // namespace
}  // namespace fx_test

namespace fx_test {
namespace {

// A limb is one light body joined to a heavy figure: the impact's impulse carries the
// whole figure's momentum, yet only the limb's own speed is handed back through the glass.
TEST_F(FxTest, APartOfAHeavierBodyGoesThroughAtItsOwnSpeed) {
  wall("pane", {0, 1, 0}, {1.5f, 1.5f, 0.04f})->addComponent<rf::GlassPane>();
  rf::Rigidbody* hand = ball({0, 1, -0.5f}, 5, 0.5f);
  // The balls start 0.4 apart with radii of 0.15, so they do not overlap and push each other.
  rf::Rigidbody* body = ball({0, 1, -0.9f}, 5, 20);
  auto* joint = hand->gameObject()->addComponent<rf::ConfigurableJoint>();
  joint->setConnectedBody(body);
  // The peak is kept rather than the last speed, because the joint could pull a flung hand back
  // before the end. The pair's momentum is 102.5, of which the hand's own share is 2.5.
  float fastest = 0;
  for (int i = 0; i < 30; ++i) {
    engine.frame();
    fastest = std::max(fastest, rf::math::magnitude(hand->velocity()));
  }
  EXPECT_GT(hand->position().z, 0.1f) << "through the pane";
  EXPECT_LT(fastest, 7.0f) << "not flung by the heavy body's momentum";
}

}  // namespace
}  // namespace fx_test

// The touch-start pick: which part is nearest, which body it pulls, which figure it
// names, and the props the same query wakes.
#include <gtest/gtest.h>

#include <algorithm>

#include "drag/nearest_joint_picker.h"
#include "drag_fixture.h"
#include "engine/anim/animator.h"
#include "engine/render/debug_draw.h"
#include "engine/render/render_system.h"
#include "hazards/props_woken.h"
#include "hazards/saws.h"
#include "ragdoll/break_ragdoll_makeredd_zo.h"
#include "ragdoll/ragdoll_ref.h"

namespace {

using drag_test::DragFixture;
using rf::GameObject;
using rf::vec3;

// One picker at the origin serves a whole test. Each test lays out parts around a touch point,
// calls nearest() by hand, then reads the fields the call leaves behind: the collider, the body,
// the distance, the start point and the figure number. A second nearest() in the same test sees
// what the first one left, which is how the tests tell values that are reset from values that are
// kept.
struct PickerTest : DragFixture {
  NearestJointPicker* picker = object("Controller", vec3(0))->addComponent<NearestJointPicker>();

  // Hands back a component that is already switched off, so finding it enabled after the query
  // means the query turned it on.
  template <class T>
  T* disabled(GameObject* g) {
    T* c = g->addComponent<T>();
    c->setEnabled(false);
    return c;
  }
};

// The two arms tie at 1 unit and the third part lies at 3, so the tie has to go to the arm made
// first.
TEST_F(PickerTest, EqualDistancesKeepThePartTheQueryListsFirst) {
  GameObject* first = part("upperarm.l", vec3(1, 0, 0));
  part("upperarm.r", vec3(-1, 0, 0));
  part("far", vec3(0, 3, 0));
  picker->nearest(vec3(0));
  ASSERT_TRUE(picker->closestCollider);
  EXPECT_EQ(picker->closestCollider->gameObject(), first);
  EXPECT_EQ(picker->closestBody.get(), first->getComponent<rf::Rigidbody>());
  EXPECT_FLOAT_EQ(picker->closestDistance, 1.0f);
  EXPECT_EQ(picker->startpo, vec3(0));
}

TEST_F(PickerTest, DistanceIsToThePivotAndSpikesArePickableUntagged) {
  GameObject* big = object("chest", vec3(2, 0, 0), nullptr, "ragdoll");
  big->addComponent<rf::Rigidbody>();
  big->addComponent<rf::SphereCollider>()->setRadius(1.9f);  // surface 0.1 from the touch
  GameObject* spike = part("spike", vec3(0, 1.5f, 0), nullptr, "Untagged");
  part("pebble", vec3(0, 0.5f, 0), nullptr, "Untagged");  // neither tag nor name: never picked
  picker->nearest(vec3(0));
  ASSERT_TRUE(picker->closestCollider);
  EXPECT_EQ(picker->closestCollider->gameObject(), spike);
  EXPECT_FLOAT_EQ(picker->closestDistance, 1.5f);
  EXPECT_EQ(picker->choosenRagdoll, 0.0f) << "no figure record above the spike";
}

TEST_F(PickerTest, NothingPickableLeavesInfinityAndTheLastBodyAndFigure) {
  GameObject* limb = part("head", vec3(0.5f, 0, 0));
  picker->nearest(vec3(0));
  ASSERT_TRUE(picker->closestBody);
  // The first pick leaves 0 here because no record sits above the head. A non-zero value is
  // written in so that keeping it can be told apart from setting it to 0 again.
  picker->choosenRagdoll = 2;

  part("head far away", vec3(100, 0, 0));  // outside the 50-unit sphere
  limb->transform().setPosition(vec3(0, 80, 0));
  seconds(0.05f);  // the physics world takes up the move at its next step
  picker->nearest(vec3(0));
  // An empty query resets the collider and the distance but not the body or the figure, so
  // closestCollider is the field that says whether this call found anything.
  EXPECT_FALSE(picker->closestCollider);
  EXPECT_EQ(picker->closestDistance, rf::kInfinity);
  EXPECT_EQ(picker->closestBody.get(), limb->getComponent<rf::Rigidbody>()) << "kept from the last pick";
  EXPECT_EQ(picker->choosenRagdoll, 2.0f) << "kept from the last pick";
}

TEST_F(PickerTest, TheFigureNumberComesFromTheRecordAboveThePart) {
  GameObject* root = object("Figure2", vec3(0));
  root->addComponent<RagdollRef>()->ragdollNumber = 2;
  GameObject* pelvis = part("pelvis", vec3(0, 1, 0), root);
  // The record is two levels above this part. The touch at 1.6 is 0.1 from the spine and 0.6 from
  // the pelvis, so the number has to come from a climb past the pelvis.
  part("spine", vec3(0, 1.5f, 0), pelvis);
  part("stray", vec3(0, -3, 0));

  picker->nearest(vec3(0, 1.6f, 0));
  EXPECT_EQ(picker->choosenRagdoll, 2.0f);
  // A pick that succeeds without a record writes 0 over the earlier 2, unlike an empty query,
  // which keeps the old number.
  picker->nearest(vec3(0, -3, 0));
  EXPECT_EQ(picker->choosenRagdoll, 0.0f) << "a part with no record above it";
}

TEST_F(PickerTest, AFootColliderWithoutABodyPullsItsNearestAncestorsBody) {
  GameObject* root = object("Figure", vec3(0));
  root->addComponent<RagdollRef>()->ragdollNumber = 1;
  GameObject* calf = part("calf.r", vec3(0, 1, 0), root);
  GameObject* foot = part("foot.r", vec3(0, 0.5f, 0), calf, "Untagged", false);  // a node without a body
  GameObject* tip = part("foot.r.last", vec3(0, 0.1f, 0), foot, "ragdoll", false);
  GameObject* other = part("toe", vec3(5, 0.1f, 0), nullptr, "ragdoll", false);  // no body, not a foot

  // The touch lies on the tip itself. The tip and its parent foot both lack a body, so the search
  // must go on up to the calf.
  picker->nearest(vec3(0, 0.1f, 0));
  ASSERT_TRUE(picker->closestCollider);
  EXPECT_EQ(picker->closestCollider->gameObject(), tip);
  EXPECT_EQ(picker->closestBody.get(), calf->getComponent<rf::Rigidbody>());
  EXPECT_EQ(picker->choosenRagdoll, 1.0f);

  // The calf's body is still held from the pick above. Picking a part that has no body and is not
  // a foot must clear it, or the drag would pull the wrong limb.
  picker->nearest(vec3(5, 0.1f, 0));
  EXPECT_EQ(picker->closestCollider->gameObject(), other);
  EXPECT_FALSE(picker->closestBody) << "only the foot colliders fall back";
}

// Every tagged prop in the sphere wakes, whether a part is picked or not.
TEST_F(PickerTest, PropsInTheSphereWakeWithOrWithoutAPick) {
  for (bool withPart : {true, false}) {
    SCOPED_TRACE(withPart ? "a part is picked" : "nothing pickable");
    rf::GameObject* scene = object("props", vec3(0));
    // Props get a collider but no body unless asked, and they hang under the scene object so that
    // one destroy removes them.
    auto here = [&](const char* name, vec3 p, const char* tag, bool body = false) {
      return part(name, p, scene, tag, body);
    };
    if (withPart) here("hand.l", vec3(0, 0, 1), "ragdoll", true);

    auto* fence = disabled<rf::Animator>(here("fence", vec3(1, 0, 0), "fencee"));
    GameObject* maidenRoot = object("maiden", vec3(0, 2, 0), scene);
    auto* maiden = disabled<rf::Animator>(maidenRoot);
    here("maiden door", vec3(0, 2, 0), "maiden")->transform().setParent(&maidenRoot->transform());
    GameObject* arrowRoot = object("arrow", vec3(0, -2, 0), scene);
    // Two hops are needed from the tagged tip: up to the mover on its parent, then through the
    // mover's reference to an animator on another object.
    auto* mover = disabled<moveforward>(arrowRoot);
    mover->aroow = disabled<rf::Animator>(object("arrow anim", vec3(0), arrowRoot));
    here("arrow tip", vec3(0, -2, 0), "breaker")->transform().setParent(&arrowRoot->transform());
    GameObject* ovenSwitch = here("oven switch", vec3(-1, 0, 0), "ovenOn");
    auto* oven = ovenSwitch->addComponent<ovenscript>();
    oven->script = object("oven heat", vec3(0), scene)->addComponent<BreakRagdollmakereddZo>();
    oven->light = object("oven light", vec3(0), scene);
    oven->ovenSound = object("oven sound", vec3(0), scene);
    // Both objects start inactive, so activeSelf() at the end shows a change made by the query.
    oven->light->setActive(false);
    oven->ovenSound->setActive(false);
    GameObject* leverObj = here("lever", vec3(2, 0, 0), "deathlever");
    auto* leverAnim = disabled<rf::Animator>(leverObj);
    auto* lever = leverObj->addComponent<leverreference>();
    lever->leverr = disabled<rf::Animator>(object("lever 2", vec3(0), scene));
    // A grabbable blade is itself pickable: only with a pick.
    GameObject* blade = withPart ? here("spike", vec3(3, 0, 0), "Untagged", true) : nullptr;
    // The blade starts kinematic so that waking shows as the flag being cleared. At 3 units it
    // loses the pick to the hand at 1, so the wake is not limited to the picked part.
    if (blade) blade->getComponent<rf::Rigidbody>()->setIsKinematic(true);
    auto* bladeSound = blade ? disabled<bladeonsound>(blade) : nullptr;
    auto* far = disabled<rf::Animator>(here("far fence", vec3(60, 0, 0), "fencee"));

    picker->nearest(vec3(0));
    EXPECT_EQ(bool(picker->closestCollider), withPart);
    if (withPart) EXPECT_EQ(picker->closestCollider->gameObject()->name(), "hand.l");
    EXPECT_TRUE(fence->enabled());
    EXPECT_TRUE(maiden->enabled()) << "the maiden's animator sits on an ancestor";
    EXPECT_TRUE(mover->enabled());
    EXPECT_TRUE(mover->aroow->enabled());
    EXPECT_TRUE(oven->script->destroy);
    EXPECT_TRUE(oven->light->activeSelf());
    EXPECT_TRUE(oven->ovenSound->activeSelf());
    EXPECT_TRUE(leverAnim->enabled());
    EXPECT_TRUE(lever->leverr->enabled());
    if (blade) {
      EXPECT_TRUE(bladeSound->enabled());
      EXPECT_FALSE(blade->getComponent<rf::Rigidbody>()->isKinematic())
          << "a pickable body in the sphere wakes";
    }
    EXPECT_FALSE(far->enabled()) << "outside the sphere";
    // Without this the hand from the first pass would still be in the sphere, and the second pass
    // could not test a query with nothing to pick.
    rf::destroyImmediate(scene);
  }
}

// Each prop carries a tag that triggers a wake but lacks the component or references the wake
// would use. Getting through nearest() without a crash is the main check.
TEST_F(PickerTest, PropsMissingWhatTheWakeTouchesAreSkipped) {
  part("bare fence", vec3(1, 0, 0), nullptr, "fencee");
  part("bare oven", vec3(-1, 0, 0), nullptr, "ovenOn")->addComponent<ovenscript>();  // nothing referenced
  part("bare lever", vec3(0, 1, 0), nullptr, "deathlever");
  part("bare arrow", vec3(0, -1, 0), nullptr, "breaker");
  picker->nearest(vec3(0));
  EXPECT_FALSE(picker->closestCollider);
}

}  // namespace

TEST_F(PickerTest, DebugDrawingShowsTheLastQuerySphereInRed) {
  auto& rs = engine.system<rf::RenderSystem>();
  // The query runs before either update(), because what gets drawn is the sphere of the last
  // nearest() call.
  picker->nearest(vec3(1, 2, 3));
  picker->update();
  rs.gather();
  EXPECT_TRUE(rs.frame().lines.empty()) << "off by default";

  rf::debug::setEnabled(true);
  picker->update();
  rs.gather();
  // The switch is global, so it goes off before the ASSERT below, which can leave the test early
  // and would otherwise leave drawing on for later tests.
  rf::debug::setEnabled(false);
  ASSERT_FALSE(rs.frame().lines.empty());
  float furthest = 0;
  for (const auto& l : rs.frame().lines) {
    EXPECT_EQ(l.colorA, glm::vec4(1, 0, 0, 1));
    furthest = std::max(furthest, glm::distance(l.a, vec3(1, 2, 3)));
  }
  // The farthest line start lies one search radius from the touch point, which ties the drawing to
  // the query's own centre and size.
  EXPECT_NEAR(furthest, picker->searchRadius, 1e-3f);
  rf::debug::clear();
}

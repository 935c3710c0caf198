/*
 * Steps small hand-built scenes and checks a figure's helpers by the numbers they leave behind:
 * followers that close a gap to a target, a pose copier between two skeletons, a controller that
 * frees bodies and kicks one of them, and a populator that hands skeleton nodes to puppet muscles.
 * The tests build their objects, run frames or call a method directly, then read transforms,
 * velocities or target lists. Objects are created without naming an engine and land in the current
 * one. The controller tests go through a loaded scene instead, because there the wake order
 * matters.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"
#include "ragdoll/copy_pose_odin.h"
#include "ragdoll/populate_rig_manager.h"
#include "ragdoll/ragdoll_components.h"
#include "ragdoll/ragdoll_controller.h"
#include "ragdoll/ragdoll_follow.h"
#include "ragdoll/ragdoll_follow_xy.h"
#include "ragdoll/ragdoll_follow_y.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;  // one frame of the virtual clock

struct RigTest : ::testing::Test {
  rf::Engine engine;
  rf::GameObject* make(const char* name, rf::vec3 p, rf::Transform* parent = nullptr) {
    auto* g = rf::GameObject::create(name, parent);
    g->transform().setPosition(p);
    return g;
  }
};

// --- follow behaviours -------------------------------------------------------------

TEST_F(RigTest, FollowOnOneAxisHonoursTheDeadZoneStrictlyAndSnapsWhenTheRateSaturates) {
  struct Row {
    const char* what;
    bool vertical;  // RagdollFollowY, else ragdollFollow
    float gap;
    float speed;
    float expectedMove;  // along the followed axis
  };
  const float k5 = 5 * kDt, k2 = 2 * kDt;
  // The dead zones are the components' defaults, 0.5 on x and 0.01 on y, and a gap equal to the
  // limit does not count as outside. The share of the gap closed in a frame is speed * dt capped
  // at 1: 60/60 gives exactly 1 and 1000/60 about 16.7, yet both move the full 3.
  const Row rows[] = {
      {"x gap exactly the threshold stays", false, 0.5f, 5, 0},
      {"x gap just over the threshold closes gap*k", false, 0.501f, 5, 0.501f * k5},
      {"x gap below zero works the same way", false, -2, 5, -2 * k5},
      {"x rate*dt >= 1 snaps onto the target", false, 3, 60, 3},
      {"x rate*dt far above 1 still only snaps", false, 3, 1000, 3},
      {"y gap exactly the threshold stays", true, 0.01f, 2, 0},
      {"y gap over the threshold closes gap*k", true, 1, 2, 1 * k2},
      {"y rate*dt >= 1 snaps onto the target", true, -4, 120, -4},
  };
  for (const Row& r : rows) {
    // A fresh engine for each row keeps the followers of earlier rows out of the frame that is
    // measured.
    rf::Engine e;
    const rf::vec3 start{1, 2, 3};
    // The target is also 7 and 9 away on the axes that must not be followed, so movement on a
    // wrong axis shows up in the comparison.
    auto* target = make("target", r.vertical ? start + rf::vec3(7, r.gap, 9) : start + rf::vec3(r.gap, 7, 9));
    auto* follower = make("follower", start);
    if (r.vertical) {
      auto* f = follower->addComponent<RagdollFollowY>();
      f->target = target;
      f->followSpeed = r.speed;
    } else {
      auto* f = follower->addComponent<ragdollFollow>();
      f->target = target;
      f->followSpeed = r.speed;
    }
    e.frame();
    const rf::vec3 p = follower->transform().position();
    const rf::vec3 want =
        r.vertical ? start + rf::vec3(0, r.expectedMove, 0) : start + rf::vec3(r.expectedMove, 0, 0);
    EXPECT_NEAR(p.x, want.x, 1e-5f) << r.what;
    EXPECT_NEAR(p.y, want.y, 1e-5f) << r.what;
    EXPECT_EQ(p.z, start.z) << r.what << ": z is never touched";
  }
}

TEST_F(RigTest, FollowXyMovesOnlyVerticallyWhileBothGapsAreOutThenCatchesUpOnX) {
  auto* target = make("target", {10, 20, 5});
  auto* follower = make("follower", {0, 0, 0});
  auto* f = follower->addComponent<ragdollFollowXy>();
  f->target = target;
  f->followSpeed = 6;  // k = 0.1 per frame
  const float k = 6 * kDt;

  engine.frame();
  // The y gap of 20 is outside its limit, so this frame moves y by 20 * 0.1 = 2 and leaves x alone
  // although its gap is 10.
  rf::vec3 p = follower->transform().position();
  EXPECT_FLOAT_EQ(p.x, 0) << "the vertical step wrote the start-of-frame x back";
  EXPECT_NEAR(p.y, 20 * k, 1e-5f);
  EXPECT_EQ(p.z, 0);

  // Close the vertical gap to inside yThreshold (3): from then on x follows.
  int frames = 1;
  // Each frame leaves 0.9 of the vertical gap, so 20 * 0.9^n remains after n frames: 3.002 after
  // 18 and 2.70 after 19, where the loop ends. The cap of 200 keeps a follower that never arrives
  // from hanging the test.
  while (20 - follower->transform().position().y > 3 && frames < 200) {
    EXPECT_FLOAT_EQ(follower->transform().position().x, 0) << "frame " << frames;
    engine.frame();
    ++frames;
  }
  ASSERT_LT(frames, 200);
  const float yBefore = follower->transform().position().y;
  engine.frame();
  p = follower->transform().position();
  EXPECT_NEAR(p.x, 10 * k, 1e-4f) << "horizontal following resumes";
  EXPECT_FLOAT_EQ(p.y, yBefore) << "vertical gap is inside its dead zone";
  EXPECT_EQ(p.z, 0);
}

TEST_F(RigTest, FollowersWithoutATargetStayPut) {
  auto* a = make("a", {1, 1, 1});
  a->addComponent<ragdollFollow>();
  a->addComponent<ragdollFollowXy>();
  a->addComponent<RagdollFollowY>();
  engine.runFrames(3);
  EXPECT_EQ(a->transform().position(), rf::vec3(1, 1, 1));
}

// --- CopyPose ---------------------------------------------------------------------

struct Skeleton {
  rf::GameObject* root;
  // The order is a, a1, a2, b, b1, with b2 or c appended last, so indices 0 to 4 name the same
  // node in every variant.
  std::vector<rf::GameObject*> nodes;  // every node below the root, creation order
};

// root -> {a -> {a1, a2}, b -> {b1}}; local positions and rotations tagged by `seed`.
Skeleton buildSkeleton(float seed, bool extraChildOnB = false, bool extraRootChild = false) {
  Skeleton s;
  s.root = rf::GameObject::create("root");
  s.root->transform().setLocalPosition({seed, 0, 0});
  auto add = [&](const char* n, rf::GameObject* parent) {
    auto* g = rf::GameObject::create(n, &parent->transform());
    // Numbered from 1, because the size is read before the push. Node 1 sits at (2, 1, -1) for
    // seed 1 and at (3, 2, -1) for seed 2, so no pair starts with equal poses and a later match
    // proves a copy.
    const float i = static_cast<float>(s.nodes.size() + 1);
    g->transform().setLocalPosition({seed + i, seed * i, -i});
    g->transform().setLocalRotation(rf::math::euler(seed * 10 + i, seed * 3, i * 7));
    s.nodes.push_back(g);
    return g;
  };
  auto* a = add("a", s.root);
  add("a1", a);
  add("a2", a);
  auto* b = add("b", s.root);
  add("b1", b);
  if (extraChildOnB) add("b2", b);
  if (extraRootChild) add("c", s.root);
  return s;
}

// With same false, a difference in either position or rotation is enough; with same true both must
// match. Local values are compared, so a parent's pose does not leak into the result for its
// child.
void expectSamePose(rf::GameObject* x, rf::GameObject* y, bool same, const std::string& what) {
  const bool pos =
      glm::all(glm::epsilonEqual(x->transform().localPosition(), y->transform().localPosition(), 1e-5f));
  const bool rot = rf::math::angle(x->transform().localRotation(), y->transform().localRotation()) < 0.01f;
  EXPECT_EQ(pos && rot, same) << what;
}

TEST_F(RigTest, CopyPoseCopiesEveryDescendantButNotTheRoot) {
  Skeleton from = buildSkeleton(1), to = buildSkeleton(2);
  auto* c = rf::GameObject::create("copier")->addComponent<CopyPoseOdin>();
  c->referenceTransform_Mixamo = from.root;
  c->toBeAppliedTransform_Mixamo = to.root;
  c->CopyPose_();
  for (size_t i = 0; i < from.nodes.size(); ++i)
    expectSamePose(from.nodes[i], to.nodes[i], true, to.nodes[i]->name());
  expectSamePose(from.root, to.root, false, "roots keep their own pose");
}

TEST_F(RigTest, CopyPoseStopsBelowAPairWithDifferentChildCounts) {
  {
    // The destination root has c as a third child against two in the source. The mismatch sits at
    // the very top, so even a and b, which have counterparts, are left alone.
    Skeleton from = buildSkeleton(1), to = buildSkeleton(2, false, true);
    CopyPoseOdin::CopyPose(from.root->transform(), to.root->transform());
    for (size_t i = 0; i < from.nodes.size(); ++i)
      expectSamePose(from.nodes[i], to.nodes[i], false, "roots differ: " + to.nodes[i]->name());
  }
  {
    // b has one child in the source and two in the destination: b itself is copied, b1
    // is not, and a's branch (a sibling) is copied in full.
    Skeleton from = buildSkeleton(1), to = buildSkeleton(2, true);
    CopyPoseOdin::CopyPose(from.root->transform(), to.root->transform());
    for (int i : {0, 1, 2, 3}) expectSamePose(from.nodes[i], to.nodes[i], true, to.nodes[i]->name());
    expectSamePose(from.nodes[4], to.nodes[4], false, "b1 below the mismatched pair");
  }
  {
    CopyPoseOdin c;  // unset ends: nothing happens, nothing crashes
    c.CopyPose_();
  }
}

// --- RagdollController ------------------------------------------------------------

struct Figure {
  rf::GameObject* root;
  rf::Rigidbody* pelvis;
  rf::Rigidbody* limb;
};

// A root with a body and one child body, both kinematic, placed in a loaded scene so the
// controller wakes before the bodies exist (as in a scene file).
Figure buildFigure(rf::Engine& e, bool withMainRb) {
  Figure f{};
  // The builder writes into the local f by reference, which works because loadNow below runs it
  // before this function returns.
  e.scenes().addScene("fig", [&f, withMainRb](rf::Scene& s, std::string&) {
    f.root = s.createObject("figure");
    f.root->transform().setPosition({0, 10, 0});
    auto* ctl = f.root->addComponent<RagdollController>();
    f.pelvis = f.root->addComponent<rf::Rigidbody>();
    f.pelvis->setMass(20);
    // A kinematic body does not respond to an impulse, so the kick can take effect only once the
    // controller has released this body.
    f.pelvis->setIsKinematic(true);
    f.root->addComponent<rf::SphereCollider>();
    auto* limb = s.createObject("limb", &f.root->transform());
    limb->transform().setLocalPosition({3, 0, 0});
    f.limb = limb->addComponent<rf::Rigidbody>();
    f.limb->setIsKinematic(true);
    limb->addComponent<rf::SphereCollider>();
    if (withMainRb) ctl->mainRb = f.pelvis;
    return true;
  });
  EXPECT_TRUE(e.scenes().loadNow("fig"));
  return f;
}

TEST_F(RigTest, StartUpKickIsOneImpulseOf2000AlongZAndEveryBodyIsReleased) {
  Figure f = buildFigure(engine, true);
  auto* ctl = f.root->getComponent<RagdollController>();
  ASSERT_EQ(ctl->rbs.size(), 2u);
  EXPECT_FALSE(f.pelvis->isKinematic());
  EXPECT_FALSE(f.limb->isKinematic());
  engine.runFrames(2);  // the first physics step
  // An impulse of 2000 on 20 kg gives a speed of 100. No joint ties the limb to the pelvis, so the
  // limb must stay at zero along z.
  EXPECT_NEAR(f.pelvis->velocity().z, 2000.0f / 20.0f, 0.5f) << "impulse, so dv = J / m";
  EXPECT_NEAR(f.limb->velocity().z, 0, 1e-4f);
  engine.runFrames(6);
  EXPECT_NEAR(f.pelvis->velocity().z, 100, 0.5f) << "once, not every step";

  // Deactivate, pin the bodies, activate again: released, but no second kick.
  f.root->setActive(false);
  f.pelvis->setIsKinematic(true);
  f.limb->setIsKinematic(true);
  f.root->setActive(true);
  EXPECT_FALSE(f.pelvis->isKinematic());
  EXPECT_FALSE(f.limb->isKinematic());
  engine.runFrames(3);
  // A second kick would add another 100, far outside this limit.
  EXPECT_LT(std::abs(f.pelvis->velocity().z), 1.0f) << "no kick on re-activation";
}

TEST_F(RigTest, WithoutMainRbTheBodiesAreReleasedAndNothingIsPushed) {
  Figure f = buildFigure(engine, false);
  engine.runFrames(4);
  EXPECT_FALSE(f.pelvis->isKinematic());
  EXPECT_FALSE(f.limb->isKinematic());
  // With mainRb unset the controller has no body to push. Zero sideways speed together with a
  // falling y shows that the bodies are free and that gravity alone moves them.
  EXPECT_NEAR(f.pelvis->velocity().z, 0, 1e-4f);
  EXPECT_NEAR(f.pelvis->velocity().x, 0, 1e-4f);
  EXPECT_LT(f.pelvis->velocity().y, 0) << "falls under gravity";
}

// --- PopulateRig ------------------------------------------------------------------

struct Rig {
  rf::Puppet* puppet;
  RagdollComponents* list;
  PopulateRigManager* manager;
  std::vector<rf::GameObject*> nodes;  // the skeleton, one more than the muscles
};

// Three muscle bodies in a chain with old targets, and a skeleton list of four nodes.
Rig buildRig() {
  Rig r{};
  auto* root = rf::GameObject::create("Puppet");
  r.puppet = root->addComponent<rf::Puppet>();
  rf::Transform* parent = &root->transform();
  for (int i = 0; i < 3; ++i) {
    auto* b = rf::GameObject::create("bone" + std::to_string(i), parent);
    // bodies and targets are parallel lists: entry i of both describes muscle i. The old targets
    // are loose objects with their own names, so a test can tell a kept target from a replaced
    // one.
    r.puppet->bodies.emplace_back(b->addComponent<rf::Rigidbody>());
    r.puppet->targets.emplace_back(rf::GameObject::create("old" + std::to_string(i)));
    parent = &b->transform();
  }
  r.list = rf::GameObject::create("Skeleton List")->addComponent<RagdollComponents>();
  for (int i = 0; i < 4; ++i) {
    r.nodes.push_back(rf::GameObject::create("node" + std::to_string(i)));
    r.list->rdTransforms.emplace_back(r.nodes.back());
  }
  r.manager = root->addComponent<PopulateRigManager>();
  r.manager->puppet = r.puppet;
  r.manager->ragdoll = r.list;
  return r;
}

TEST_F(RigTest, PopulateRigWiresMuscleIByListEntryIAtEditTimeAndAtRunTime) {
  {
    engine.holdLifecycle();  // as the authoring tool sees a scene: nothing has woken
    Rig r = buildRig();
    // Without muscles there is only the targets list to rewrite, and the puppet can build its
    // muscles from that list later.
    ASSERT_EQ(r.puppet->muscleCount(), 0);
    r.manager->PopulateRig();
    ASSERT_EQ(r.puppet->targets.size(), 3u) << "the extra list entry is ignored";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.puppet->targets[size_t(i)].get(), r.nodes[size_t(i)]);
    engine.releaseLifecycle({r.puppet->gameObject(), r.list->gameObject()});
  }
  {
    Rig r = buildRig();
    r.puppet->setupMuscles();  // the lists were filled after the puppet woke
    ASSERT_EQ(r.puppet->muscleCount(), 3);
    r.manager->PopulateRig();
    for (int i = 0; i < 3; ++i) {
      // The live muscle and the list must agree, or building the muscles from the list again would
      // bring the old target back.
      EXPECT_EQ(r.puppet->muscle(i).target.get(), r.nodes[size_t(i)]);
      EXPECT_EQ(r.puppet->targets[size_t(i)].get(), r.nodes[size_t(i)]);
    }
  }
  {
    Rig r = buildRig();
    r.puppet->setupMuscles();
    // Two entries for three muscles: the populator leaves the whole rig alone rather than wiring
    // the first two.
    r.list->rdTransforms.resize(2);  // shorter than the muscle array: nothing changes
    r.manager->PopulateRig();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.puppet->muscle(i).target->name(), "old" + std::to_string(i));
    r.manager->ragdoll.reset();
    r.manager->PopulateRig();  // unset list: logged, nothing changes
    EXPECT_EQ(r.puppet->muscle(0).target->name(), "old0");
  }
}

TEST_F(RigTest, RagdollComponentsIsFoundAsTheScenesSingleton) {
  // Asking while no instance exists gives null; it does not create one.
  EXPECT_EQ(RagdollComponents::Instance(), nullptr);
  auto* c = rf::GameObject::create("Skeleton List")->addComponent<RagdollComponents>();
  EXPECT_EQ(RagdollComponents::Instance(), c);
}

}  // namespace

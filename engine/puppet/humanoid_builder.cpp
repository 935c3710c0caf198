/*
 * Builds a ragdoll and a matching skeleton of targets from the rig's bone table in one pass, then
 * ties them together through a Puppet whose bodies and targets follow the table's order. The limb
 * meshes are registered first, so the looks can refer to them by name. A bone's parent is looked
 * up in the lists filled so far, so parents must precede their children in the table. The engine's
 * lifecycle is held until all components are added and linked.
 */
#include "engine/puppet/humanoid_builder.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/figure_look.h"
#include "engine/puppet/humanoid_rig.h"
#include "engine/puppet/muscle_relay.h"
#include "engine/puppet/puppet.h"
#include "engine/puppet/puppet_scale.h"
#include "engine/render/mesh_gen.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"

namespace rf {
namespace {

constexpr float kLimbMaxAngularVelocity = 20;  // rad/s; the default 7 is too slow for a tumbling limb

// Registration and dress() both build the name here, so the two cannot drift apart.
std::string meshName(const RigBone& b) { return std::string("figure.") + b.name; }

void addCollider(GameObject* g, const RigBone& b) {
  switch (b.shape) {
    case RigShape::Capsule: {
      auto* c = g->addComponent<CapsuleCollider>();
      c->setCenter(b.center);
      c->setRadius(b.radius);
      c->setHeight(b.height);
      c->setDirection(b.direction);
      break;
    }
    case RigShape::Sphere: {
      auto* c = g->addComponent<SphereCollider>();
      c->setCenter(b.center);
      c->setRadius(b.radius);
      break;
    }
    case RigShape::Box: {
      auto* c = g->addComponent<BoxCollider>();
      c->setCenter(b.center);
      c->setSize(b.boxSize);
      break;
    }
  }
}

void addJoint(GameObject* g, const RigBone& b, Rigidbody* parent) {
  auto* j = g->addComponent<ConfigurableJoint>();
  j->setConnectedBody(parent);
  // The joint's angular x range holds the turn of the connected body relative to this
  // one (checked by the figure tests); the rig gives this body's turn relative to its
  // parent, so the axis is handed over reversed. y and z are symmetric: unaffected.
  j->setAxis(-b.joint.axis);
  j->setSecondaryAxis(b.joint.secondaryAxis);
  // Locking the three linear axes pins the limb to its parent at the pivot. FigureProbe takes a
  // joint with any of them freed as no longer holding.
  j->setXMotion(JointMotion::Locked);
  j->setYMotion(JointMotion::Locked);
  j->setZMotion(JointMotion::Locked);
  j->setAngularXMotion(JointMotion::Limited);
  j->setAngularYMotion(b.joint.motionY);
  j->setAngularZMotion(b.joint.motionZ);
  // Low and high go over unswapped because the axis is reversed: when this body turns +30 degrees
  // about the rig's axis, the parent turns -30 relative to it, which is +30 about the negated
  // axis.
  j->setLowAngularXLimit(b.joint.lowX);
  j->setHighAngularXLimit(b.joint.highX);
  j->setAngularYLimit(b.joint.limitY);
  j->setAngularZLimit(b.joint.limitZ);
}

MeshRenderer* addLook(GameObject* bone, const char* name, const std::string& mesh, const char* material) {
  GameObject* look = GameObject::create(name, &bone->transform());
  auto* r = look->addComponent<MeshRenderer>();
  r->setMesh(mesh);
  r->setMaterial(material);
  return r;
}

// Takes its sizes from the same bone fields as addCollider(), so what is drawn matches what
// collides.
void dress(GameObject* bone, const RigBone& b) {
  GameObject* look = nullptr;
  switch (b.shape) {
    case RigShape::Capsule:
      look = addLook(bone, "look", meshName(b), b.material)->gameObject();
      // The capsule mesh stands along y. A quarter turn about z lays it along x for direction 0,
      // and one about x lays it along z for direction 2; direction 1 needs no turn.
      if (b.direction == 0) look->transform().setLocalEulerAngles({0, 0, 90});
      if (b.direction == 2) look->transform().setLocalEulerAngles({90, 0, 0});
      break;
    case RigShape::Sphere:
      look = addLook(bone, "look", "sphere", b.material)->gameObject();
      // The shared sphere is scaled by the diameter: a radius of 0.1 gives a scale of 0.2.
      look->transform().setLocalScale(vec3(2 * b.radius));
      break;
    case RigShape::Box:
      look = addLook(bone, "look", "roundedBox", b.material)->gameObject();
      look->transform().setLocalScale(b.boxSize);
      break;
  }
  look->transform().setLocalPosition(b.center);
  // Black rings at the knees and elbows, as on a test dummy.
  const std::string n = b.name;
  // Matches by prefix, so the left and right limbs both qualify. The ring keeps its local position
  // at the bone's origin, which is the joint's pivot, and is 15% wider than the limb: for a radius
  // of 0.05 it is 0.115 across against 0.10.
  if (n.rfind("calf", 0) == 0 || n.rfind("forearm", 0) == 0) {
    GameObject* ring = addLook(bone, "joint", "sphere", "dummyBlack")->gameObject();
    ring->transform().setLocalScale(vec3(b.radius * 2.3f));
  }
}

}  // namespace

void registerHumanoidMeshes() {
  // Capsules get a mesh per bone because stretching a shared one would distort its round ends;
  // spheres and boxes scale a shared mesh.
  for (const RigBone& b : humanoid::bones())
    if (b.shape == RigShape::Capsule && !MeshLibrary::has(meshName(b)))
      MeshLibrary::add(meshName(b), meshgen::capsule(b.radius, b.height, 16, meshName(b)));
}

Humanoid buildHumanoid(const HumanoidOptions& o, Transform* parent) {
  registerHumanoidMeshes();
  Engine& engine = Engine::current();
  // Held because the Puppet's lists and the relays' puppet pointers are filled in after those
  // components are added; their lifecycle must not run on half-linked objects.
  engine.holdLifecycle();
  Humanoid h;
  h.root = GameObject::create(o.name, parent);
  h.root->transform().setLocalPosition(o.position);
  h.root->transform().setLocalRotation(o.rotation);

  GameObject* puppetObject = GameObject::create("Puppet", &h.root->transform());
  h.skeleton = GameObject::create("Skeleton", &h.root->transform());
  const auto bones = humanoid::bones();
  std::vector<Rigidbody*> bodies;
  std::vector<GameObject*> targets;
  for (size_t i = 0; i < bones.size(); ++i) {
    const RigBone& b = bones[i];
    // Pivots are given in the figure's space, local positions relative to the parent: a pivot at
    // height 0.5 under a parent at 0.9 is placed at -0.4. Plain subtraction is enough because the
    // bones are built without rotations of their own.
    const vec3 parentPivot = b.parent >= 0 ? bones[static_cast<size_t>(b.parent)].pivot : vec3(0);

    GameObject* g =
        GameObject::create(b.name, b.parent >= 0 ? &bodies[static_cast<size_t>(b.parent)]->transform()
                                                 : &puppetObject->transform());
    g->setTag("ragdoll");
    g->transform().setLocalPosition(b.pivot - parentPivot);
    auto* rb = g->addComponent<Rigidbody>();
    rb->setMass(b.mass * kFigureMassScale);
    rb->setMaxAngularVelocity(kLimbMaxAngularVelocity);
    rb->setCollisionDetectionMode(1);
    // The body stays on the bone even when its collider sits on a child object.
    if (b.colliderChild) {
      GameObject* c = GameObject::create(b.colliderChild, &g->transform());
      c->setTag("ragdoll");
      addCollider(c, b);
    } else {
      addCollider(g, b);
    }
    // The root bone gets no joint, which leaves the figure as a whole free to move.
    if (b.parent >= 0) addJoint(g, b, bodies[static_cast<size_t>(b.parent)]);
    // The table index serves as the muscle index, because bodies and targets are appended in the
    // same order.
    g->addComponent<MuscleRelay>()->muscleIndex = static_cast<int>(i);
    bodies.push_back(rb);

    GameObject* t =
        GameObject::create(b.name, b.parent >= 0 ? &targets[static_cast<size_t>(b.parent)]->transform()
                                                 : &h.skeleton->transform());
    // The same offset as the body's, so skeleton and ragdoll start in the same pose.
    t->transform().setLocalPosition(b.pivot - parentPivot);
    // Looks hang on the targets, not on the bodies, so the skeleton is what gets drawn.
    if (o.look) dress(t, b);
    targets.push_back(t);
  }

  h.puppet = puppetObject->addComponent<Puppet>();
  // A second loop is needed because the relays point at the Puppet, which does not exist while the
  // bones are being made.
  for (size_t i = 0; i < bodies.size(); ++i) {
    h.puppet->bodies.emplace_back(bodies[i]);
    h.puppet->targets.emplace_back(targets[i]);
    bodies[i]->gameObject()->getComponent<MuscleRelay>()->puppet = h.puppet;
  }
  h.animator = h.skeleton->addComponent<Animator>();
  h.animator->controller.name = o.controller;
  h.root->addComponent<PuppetScale>()->puppet = h.puppet;
  h.root->addComponent<FigureLook>();
  // Comes last, and naming the root covers the whole figure, since everything built here hangs
  // below it.
  engine.releaseLifecycle({h.root});
  return h;
}

}  // namespace rf

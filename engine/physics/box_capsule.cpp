#include "engine/physics/internal/box_capsule.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <memory>

namespace rf::physics_detail {
namespace {

// Room for the search's own rounding: a pair this much farther apart than Bullet keeps
// contacts is surely apart.
constexpr btScalar kSlack = 0.01f;

class BoxCapsuleAlgorithm : public btConvexConvexAlgorithm {
 public:
  using btConvexConvexAlgorithm::btConvexConvexAlgorithm;

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo& info, btManifoldResult* out) override {
    // The first call makes the manifold (its place in the dispatcher's list orders the
    // solver), and a manifold holding points needs Bullet's refresh.
    const btPersistentManifold* m = getManifold();
    if (!m || m->getNumContacts() > 0 || !apart(w0, w1, *m, *out))
      btConvexConvexAlgorithm::processCollision(w0, w1, info, out);
  }

 private:
  static bool apart(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                    const btPersistentManifold& m, const btManifoldResult& out) {
    const bool boxFirst = w0->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper* bw = boxFirst ? w0 : w1;
    const btCollisionObjectWrapper* cw = boxFirst ? w1 : w0;
    const auto* box = static_cast<const btBoxShape*>(bw->getCollisionShape());
    const auto* cap = static_cast<const btCapsuleShape*>(cw->getCollisionShape());
    // The capsule's centre in the box's frame, and its distance from the box's core.
    const btVector3 c = bw->getWorldTransform().invXform(cw->getWorldTransform().getOrigin());
    const btVector3 h = box->getHalfExtentsWithoutMargin();
    const btVector3 q(btMax(btFabs(c.x()) - h.x(), btScalar(0)), btMax(btFabs(c.y()) - h.y(), btScalar(0)),
                      btMax(btFabs(c.z()) - h.z(), btScalar(0)));
    const btScalar reach = cap->getHalfHeight() + cap->getRadius() + box->getMargin() +
                           m.getContactBreakingThreshold() + out.m_closestPointDistanceThreshold + kSlack;
    return q.length2() > reach * reach;
  }
};

struct BoxCapsuleCreateFunc : btCollisionAlgorithmCreateFunc {
  btConvexPenetrationDepthSolver* pdSolver;
  int perturbations, perturbationThreshold;

  BoxCapsuleCreateFunc(const btConvexConvexAlgorithm::CreateFunc& bullet, bool swapped)
      : pdSolver(bullet.m_pdSolver),
        perturbations(bullet.m_numPerturbationIterations),
        perturbationThreshold(bullet.m_minimumPointsPerturbationThreshold) {
    m_swapped = swapped;
  }

  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxCapsuleAlgorithm));
    return new (mem)
        BoxCapsuleAlgorithm(ci.m_manifold, ci, w0, w1, pdSolver, perturbations, perturbationThreshold);
  }
};

}  // namespace

std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> registerBoxCapsule(
    btCollisionDispatcher& dispatcher, btCollisionConfiguration& config) {
  std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> funcs;
  for (bool boxFirst : {true, false}) {
    const int a = boxFirst ? BOX_SHAPE_PROXYTYPE : CAPSULE_SHAPE_PROXYTYPE;
    const int b = boxFirst ? CAPSULE_SHAPE_PROXYTYPE : BOX_SHAPE_PROXYTYPE;
    auto* bullet =
        dynamic_cast<btConvexConvexAlgorithm::CreateFunc*>(config.getCollisionAlgorithmCreateFunc(a, b));
    if (!bullet) continue;
    funcs.push_back(std::make_unique<BoxCapsuleCreateFunc>(*bullet, bullet->m_swapped));
    dispatcher.registerCollisionCreateFunc(a, b, funcs.back().get());
  }
  return funcs;
}

}  // namespace rf::physics_detail

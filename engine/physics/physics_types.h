#pragma once
// Plain value types shared by the physics server (PhysicsWorld) and the
// component layer. No Bullet type appears here.
//
// Units: distances in scene units, time in seconds, mass in kg, angles in
// degrees unless a name says otherwise. All positions and directions are in
// world space unless a name says "local".
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <span>

namespace rf {

// Handles into the physics server: a slot index plus a generation that is
// bumped when the slot is freed, so a stale handle is detected instead of
// reaching a recycled slot. Generation 0 is never issued: a value-initialised
// handle is the null handle.
template <class Tag>
struct PhysicsHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(PhysicsHandle a, PhysicsHandle b) = default;
};
struct BodyTag;
struct ColliderTag;
struct JointTag;
using BodyId = PhysicsHandle<BodyTag>;
using ColliderId = PhysicsHandle<ColliderTag>;
using JointId = PhysicsHandle<JointTag>;

// How a force acts. Values match the usual engine numbering so scene files
// can store them as ints.
//   Force:          dv = F / m * dt, spread over the next step
//   Acceleration:   dv = a * dt over the next step (mass ignored)
//   Impulse:        dv = J / m
//   VelocityChange: dv = v (mass ignored)
// All four are applied at the next physics step: velocity() reads the old
// value until then. A force added once acts for one step only.
enum class ForceMode : int { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

enum class ShapeType : uint8_t { Box, Sphere, Capsule, ConvexHull };

// Collision shape in its final (already scaled) size, in the collider's local
// frame. Capsule: height is the full length including both caps (as scene
// files give it), axis 0 = x, 1 = y, 2 = z.
struct ShapeDesc {
  ShapeType type = ShapeType::Box;
  glm::vec3 halfExtents{0.5f};        // Box
  float radius = 0.5f;                // Sphere, Capsule
  float height = 2.0f;                // Capsule
  int axis = 1;                       // Capsule
  std::span<const glm::vec3> points;  // ConvexHull, copied on creation

  static ShapeDesc box(glm::vec3 halfExtents) {
    ShapeDesc d;
    d.type = ShapeType::Box;
    d.halfExtents = halfExtents;
    return d;
  }
  static ShapeDesc sphere(float radius) {
    ShapeDesc d;
    d.type = ShapeType::Sphere;
    d.radius = radius;
    return d;
  }
  static ShapeDesc capsule(float radius, float height, int axis = 1) {
    ShapeDesc d;
    d.type = ShapeType::Capsule;
    d.radius = radius;
    d.height = height;
    d.axis = axis;
    return d;
  }
  static ShapeDesc hull(std::span<const glm::vec3> points) {
    ShapeDesc d;
    d.type = ShapeType::ConvexHull;
    d.points = points;
    return d;
  }
};

// Surface of a collider. Two touching colliders use the average of their
// values (friction and bounciness each).
struct PhysicsMaterial {
  float friction = 0.6f;
  float bounciness = 0.0f;
};

// Rigid pose: position and rotation, no scale.
struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Bit flags that freeze a body's motion along world axes.
enum RigidbodyConstraints : int {
  FreezeNone = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

struct BodyDesc {
  Pose pose;                  // world pose of the body's object (its pivot)
  float mass = 1.0f;          // > 0
  float drag = 0.0f;          // linear damping per second, >= 0
  float angularDrag = 0.05f;  // >= 0
  bool isKinematic = false;
  bool useGravity = true;
  bool continuous = true;  // swept collision for fast motion (see PhysicsWorld)
  uint64_t user = 0;       // opaque value handed back in events and queries
};

enum class JointMotion : int { Locked = 0, Limited = 1, Free = 2 };

// Motion allowed by a joint, in the joint frame (x = axis, y = secondary axis,
// z = x cross y). Linear limit in units (one value for every limited axis),
// angular limits in degrees. The angular x range is [lowAngularXLimit,
// highAngularXLimit]; y and z are symmetric +-limit.
struct JointLimits {
  std::array<JointMotion, 3> linear{JointMotion::Free, JointMotion::Free, JointMotion::Free};
  std::array<JointMotion, 3> angular{JointMotion::Free, JointMotion::Free, JointMotion::Free};
  float linearLimit = 0.0f;
  float lowAngularXLimit = 0.0f;
  float highAngularXLimit = 0.0f;
  float angularYLimit = 0.0f;
  float angularZLimit = 0.0f;
};

// A joint between `body` and `connected` (null = fixed to the world). The
// anchor and axes are in `body`'s local frame (its pivot). The connected
// anchor is found from the bodies' poses at creation unless given; the
// bodies' relative rotation at creation is the joint's rest rotation.
struct JointDesc {
  BodyId body;
  BodyId connected;
  glm::vec3 anchor{0.0f};
  glm::vec3 axis{1.0f, 0.0f, 0.0f};
  glm::vec3 secondaryAxis{0.0f, 1.0f, 0.0f};
  bool autoConfigureConnectedAnchor = true;
  glm::vec3 connectedAnchor{0.0f};  // in `connected`'s local frame (world when null)
  JointLimits limits;
  bool enableCollision = false;  // collisions between the two joined bodies
};

// Whether a query reports trigger colliders.
enum class QueryTriggers : uint8_t { UseGlobal, Ignore, Collide };

constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

struct RayHit {
  ColliderId collider;
  BodyId body;  // the collider's attached body, null for a static collider
  uint64_t colliderUser = 0;
  uint64_t bodyUser = 0;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

struct ContactPoint {
  glm::vec3 point{0.0f};    // world, midway between the two surfaces
  glm::vec3 normal{0.0f};   // world, pointing from b towards a
  float separation = 0.0f;  // negative when penetrating
};

enum class ContactPhase : uint8_t { Begin, Stay, End };

// One event per touching collider pair and step. `impulse` is the total
// impulse the solver applied to a during this step (b received -impulse);
// on a Begin of two solid colliders it is the impulse of the whole impact
// when that is larger: the momentum the two sides bring in along the normal,
// each side a body with every body joined to it (physics_impacts.cpp). It is
// zero for End events. Points are those of this step, up to four.
struct ContactEvent {
  ContactPhase phase = ContactPhase::Begin;
  ColliderId a, b;
  BodyId bodyA, bodyB;
  uint64_t userA = 0, userB = 0;          // collider user values
  uint64_t bodyUserA = 0, bodyUserB = 0;  // body user values (0 for none)
  glm::vec3 impulse{0.0f};
  int pointCount = 0;
  std::array<ContactPoint, 4> points{};
};

// An overlap between a trigger collider and another collider (or two
// triggers); at least one side has a body. Enter/Stay/Exit map to
// Begin/Stay/End.
struct TriggerEvent {
  ContactPhase phase = ContactPhase::Begin;
  ColliderId a, b;
  uint64_t userA = 0, userB = 0;
};

}  // namespace rf

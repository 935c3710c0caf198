#pragma once
// What a contact or ray hit hands to game code. Built by the physics system
// right after a step; pointers are valid for the duration of the callback.
#include <array>

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace rf {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// Passed to onCollisionEnter/Exit of the behaviours on both colliders' objects
// (and on the attached bodies' objects where those differ). Everything
// describes the *other* side except thisCollider.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // its attached body, null when static
  GameObject* gameObject = nullptr;  // the body's object, else the collider's
  Collider* thisCollider = nullptr;  // the receiver's own collider of the pair
  // Impulse on the receiver's side (N*s): in onCollisionEnter that of the whole
  // impact (the larger of the solver's first step and the momentum both sides,
  // with the bodies joined to them, bring in); zero in onCollisionExit.
  vec3 impulse{0.0f};
  // Up to four contact points of this step; normals point towards the receiver.
  int contactCount = 0;
  std::array<ContactPoint, 4> contacts{};

  Transform* transform() const;
  const ContactPoint& getContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's attached body, null when static
  vec3 point{0.0f};
  vec3 normal{0.0f};
  float distance = 0.0f;

  Transform* transform() const;  // the body's transform, else the collider's
};

}  // namespace rf

#pragma once
// Physics: world-wide settings and queries of the current engine's physics.
//
// Layers: a collider takes its object's layer (0..31). Layer 2 is "Ignore
// Raycast": the default ray mask leaves it out. Whether queries report trigger
// colliders is one global setting (queriesHitTriggers, default true) that a
// query may override.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_types.h"

namespace rf {

class Collider;

class Physics {
 public:
  static constexpr int ignoreRaycastLayer = kIgnoreRaycastLayer;
  static constexpr uint32_t allLayers = kAllLayers;
  static constexpr uint32_t defaultRaycastLayers = kDefaultRaycastLayers;

  static vec3 gravity();  // default (0, -9.81, 0)
  static void setGravity(const vec3& g);
  static bool queriesHitTriggers();
  static void setQueriesHitTriggers(bool hit);

  // Every collider whose volume overlaps the sphere, in creation order.
  static std::vector<Collider*> overlapSphere(const vec3& centre, float radius,
                                              uint32_t layerMask = allLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The same into a caller's vector (cleared first); returns the count.
  static int overlapSphere(const vec3& centre, float radius, std::vector<Collider*>& out,
                           uint32_t layerMask = allLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);

  // Nearest hit along the ray; the direction need not be unit length.
  static bool raycast(const vec3& origin, const vec3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, uint32_t layerMask = defaultRaycastLayers,
                      QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool raycast(const vec3& origin, const vec3& direction, float maxDistance = kInfinity,
                      uint32_t layerMask = defaultRaycastLayers,
                      QueryTriggers triggers = QueryTriggers::UseGlobal);

  // Contacts between the two colliders are skipped while ignored; a touching
  // pair ends at once. Reset when either collider is disabled.
  static void ignoreCollision(Collider* a, Collider* b, bool ignore = true);
  static bool getIgnoreCollision(Collider* a, Collider* b);
};

}  // namespace rf

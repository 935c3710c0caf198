#pragma once
// boundaryWall: puts a play-area wall at the edge of what the camera sees at the
// figure's depth, whatever the screen's aspect ratio.
//
// On its first frame: the camera of the object tagged "MainCamera" and an active object
// tagged "ragdoll" give the depth d = |figure z - camera z| (kept in distanceToMeasure);
// at that depth the visible half-height is h = d * tan(fov / 2) and the half-width
// w = h * width / height (screen pixels). A wall tagged "rightWall" moves to x = w,
// "leftWall" to x = -w, "topWall" to y = camera y + h; the other coordinates stay.
// Placed once: the camera is expected to look down +z from x = 0.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/render/camera.h"

class boundaryWall : public rf::Behaviour {
 public:
  rf::Ref<rf::Camera> mainCamera;
  float distanceToMeasure = 10;  // world units
  rf::Ref<rf::GameObject> ragdoll;

  void start() override;

  // Half-height and half-width of the visible area `depth` units in front of a camera
  // with this vertical field of view (degrees), for a screen of width x height pixels.
  static rf::vec2 visibleHalfExtents(float depth, float fieldOfViewDegrees, int width, int height);

  static void reflect(rf::TypeBuilder<boundaryWall>& t);
};

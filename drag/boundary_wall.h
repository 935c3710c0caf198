#pragma once
// boundaryWall: puts a play-area wall at the edge of what the camera sees at the
// figure's depth, whatever the screen's aspect ratio.
//
// On its first frame: the camera of the object tagged "MainCamera" and an active object
// tagged "ragdoll" give the depth d = |figure z - camera z| (kept in distanceToMeasure);
// at that depth the visible half-height is h = d * tan(fov / 2) and the half-width
// w = h * width / height (screen pixels). A wall tagged "rightWall" moves to x = w,
// "leftWall" to x = -w, "topWall" to y = camera y + h; the other coordinates stay.
// The camera is expected to look down +z from x = 0.
//
// With the extension fields left at 0 that is all. The level scenes use them to keep
// the whole figure on screen:
//  - depthReach: the figure may come this far toward the camera (and go this far away).
//    The edges are measured at d - depthReach, where the visible area is smallest, and
//    walls tagged "frontWall" / "backWall" move to z = figure z -/+ depthReach, so the
//    figure keeps to a thin slab at its own depth.
//  - limbRadius: the inner face (the object's position) comes this far in from the
//    edge, so a limb pressed against the wall is still wholly visible.
//  - interfaceBarHeight (top wall): canvas units of the interface bar at the top of
//    the screen (level label, buttons); the top wall sits below it, converted with the
//    live interface canvas's scale (the default canvas layout when there is none).
// When the screen size changes (a window resize) the walls are placed again, with the
// depth measured at the start; a change of the camera alone does not move them.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/render/camera.h"

class boundaryWall : public rf::Behaviour {
 public:
  rf::Ref<rf::Camera> mainCamera;
  float distanceToMeasure = 10;  // world units
  rf::Ref<rf::GameObject> ragdoll;
  float depthReach = 0;          // world units
  float limbRadius = 0;          // world units
  float interfaceBarHeight = 0;  // canvas units

  void start() override;
  void lateUpdate() override;

  // Half-height and half-width of the visible area `depth` units in front of a camera
  // with this vertical field of view (degrees), for a screen of width x height pixels.
  static rf::vec2 visibleHalfExtents(float depth, float fieldOfViewDegrees, int width, int height);

  static void reflect(rf::TypeBuilder<boundaryWall>& t);

 private:
  void place();
  float figureZ_ = 0;
  int placedWidth_ = 0, placedHeight_ = 0;  // 0: not placed
};

#pragma once
// ShakeCameraZo: a short random shake of the level camera, started by the win.
//
// Placed disabled on the camera. At creation it registers itself as
// GameManager::CameraShake (also while disabled); GameManager::Win enables it. Each
// enabling starts a shake; each physics step of a shake puts the camera at its rest
// position plus a random offset within shakeIntensity (local space). When the time is
// up the camera goes back to rest and the component disables itself, which unregisters
// it, so a level shakes at most once through the game-state object.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

class ShakeCameraZo : public rf::Behaviour {
 public:
  float shakeDuration = 0.5f;   // seconds
  float shakeIntensity = 0.1f;  // world units, radius of the offset
  float shakeTime = 0;          // seconds left

  // Starts or restarts a shake. The rest position is taken only when no shake is
  // running, so a restart keeps the first one's.
  void StartShake();
  rf::vec3 restPosition() const { return restPosition_; }  // local

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void fixedUpdate() override;

  static void reflect(rf::TypeBuilder<ShakeCameraZo>& t);

 private:
  rf::vec3 restPosition_{0.0f};
};

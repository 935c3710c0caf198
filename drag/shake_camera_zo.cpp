/*
 * Jitters the local position around a saved rest point while shakeTime counts down. Enabling fills
 * the countdown through StartShake and fixedUpdate spends it. The step after it runs out restores
 * the rest point and disables the component.
 */
#include "drag/shake_camera_zo.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/game_manager.h"

void ShakeCameraZo::awake() { GameManager::CameraShake = this; }

void ShakeCameraZo::onEnable() { StartShake(); }

void ShakeCameraZo::onDisable() {
  // Clears the global only while it still points here, so an instance that registered later stays
  // registered.
  if (GameManager::CameraShake == this) GameManager::CameraShake.reset();
}

void ShakeCameraZo::StartShake() {
  if (shakeTime <= 0) restPosition_ = transform().localPosition();
  shakeTime = shakeDuration;
}

void ShakeCameraZo::fixedUpdate() {
  rf::Transform& t = transform();
  if (shakeTime > 0) {
    t.setLocalPosition(restPosition_ + rf::Random::insideUnitSphere() * shakeIntensity);
    shakeTime -= rf::Time::fixedDeltaTime();
    return;
  }
  shakeTime = 0;
  t.setLocalPosition(restPosition_);
  setEnabled(false);
}

void ShakeCameraZo::reflect(rf::TypeBuilder<ShakeCameraZo>& t) {
  t.field("shakeDuration", &ShakeCameraZo::shakeDuration)
      .field("shakeIntensity", &ShakeCameraZo::shakeIntensity)
      .field("shakeTime", &ShakeCameraZo::shakeTime)
      .method("StartShake", &ShakeCameraZo::StartShake);
}

#pragma once
// Light: the scene's directional light (the sun), shining along its object's forward
// axis. The first live light is used; more are ignored. Colours are display values.
//
// Environment: optional scene-wide look (ambient light, fog, vignette); without one
// the defaults below apply.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {

class Light : public Component {
 public:
  enum Shadows : int { None = 0, Hard = 1, Soft = 2 };

  Color color{1.0f, 0.96f, 0.90f, 1};
  float intensity = 1.0f;
  int shadows = Soft;
  float shadowStrength = 0.8f;  // 0..1
  float shadowDistance = 30;    // metres from the camera that get shadows

  static Light* main();  // first live light, null when none
  static const std::vector<Light*>& all();

  void onEnable() override;
  void onDisable() override;
  ~Light() override;
  static void reflect(TypeBuilder<Light>& t);
};

class Environment : public Component {
 public:
  vec3 ambientSky{0.62f, 0.70f, 0.82f};
  vec3 ambientGround{0.36f, 0.33f, 0.30f};
  float ambientIntensity = 0.8f;
  float fogDensity = 0.012f;
  float vignette = 0.35f;

  static Environment* main();
  void onEnable() override;
  void onDisable() override;
  ~Environment() override;
  static void reflect(TypeBuilder<Environment>& t);
};

}  // namespace rf

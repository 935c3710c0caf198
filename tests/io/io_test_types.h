/*
 * Gives scenes components to build: each static reflect function ties field names to members, and
 * registerTypes ties type names to the types. registerTypes has to run before a scene that uses
 * those names is built. Spinner covers plain values, a list and a method, Linker covers
 * references, and Limb and Hand are a base and a derived type to refer to.
 */
#pragma once
// Small component types the scene-file tests build from YAML.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace iotest {

struct Spinner : rf::Behaviour {
  float speed = 1;
  int turns = 0;
  bool clockwise = false;
  std::string label;
  rf::vec3 axis{0, 1, 0};
  rf::quat tilt{1, 0, 0, 0};
  rf::Color tint{1, 1, 1, 1};
  rf::AssetName mesh;
  std::vector<float> steps;
  // Leaves a count in turns, so a call made through the name "spin" can be seen afterwards.
  void spin() { ++turns; }
  static void reflect(rf::TypeBuilder<Spinner>& t) {
    t.field("speed", &Spinner::speed)
        .field("turns", &Spinner::turns)
        .field("clockwise", &Spinner::clockwise)
        .field("label", &Spinner::label)
        .field("axis", &Spinner::axis)
        .field("tilt", &Spinner::tilt)
        .field("tint", &Spinner::tint)
        .field("mesh", &Spinner::mesh)
        .field("steps", &Spinner::steps)
        .method("spin", &Spinner::spin);
  }
};

struct Limb : rf::Behaviour {
  static void reflect(rf::TypeBuilder<Limb>&) {}
};
struct Hand : Limb {};  // registered on its own; fits a Ref<Limb>

// Holds references; records in awake what it could see, to prove wiring precedes awake.
struct Linker : rf::Behaviour {
  rf::Ref<rf::GameObject> target;
  rf::Ref<Spinner> spinner;
  rf::Ref<Limb> limb;
  std::vector<rf::Ref<rf::GameObject>> group;
  bool sawTargetInAwake = false;
  // Keeps the state of the reference at this moment; one wired later would leave the flag false.
  void awake() override { sawTargetInAwake = static_cast<bool>(target); }
  static void reflect(rf::TypeBuilder<Linker>& t) {
    t.field("target", &Linker::target)
        .field("spinner", &Linker::spinner)
        .field("limb", &Linker::limb)
        .field("group", &Linker::group);
  }
};

inline void registerTypes() {
  rf::registerType<Spinner>("Spinner");
  rf::registerType<Limb>("Limb");
  rf::registerType<Hand>("Hand");
  rf::registerType<Linker>("Linker");
}

}  // namespace iotest

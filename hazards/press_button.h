#pragma once
// The floor button and the level's event list it sets off.
//
// PressButtonZo: the first limb (tag "ragdoll") to strike it presses it: it sinks by
// (desiredXvalue, desiredYvalue, desiredZvalue) along the world axes over 1 / moveSpeed
// seconds (LerpToTargetPosition), and callEvents starts the scene's EventsButtonZo, if
// the level has one. It presses once; later contacts do nothing.
//
// EventsButtonZo: one per level with a button; startevents activates `events` in order.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

class EventsButtonZo : public rf::Behaviour {
 public:
  std::vector<rf::Ref<rf::GameObject>> events;

  void startevents();

  static void reflect(rf::TypeBuilder<EventsButtonZo>& t) {
    t.field("events", &EventsButtonZo::events).method("startevents", &EventsButtonZo::startevents);
  }
};

class PressButtonZo : public rf::Behaviour {
 public:
  bool isButtonAlreadyPressed = false;
  float moveSpeed = 2;
  rf::vec3 desiredPosition{0, 0, 0};  // computed at the press
  float desiredYvalue = 0.2f;
  float desiredXvalue = 0;
  float desiredZvalue = 0;

  void onCollisionEnter(const rf::Collision& c) override;
  rf::Routine LerpToTargetPosition();
  void callEvents();

  static void reflect(rf::TypeBuilder<PressButtonZo>& t) {
    t.field("isButtonAlreadyPressed", &PressButtonZo::isButtonAlreadyPressed)
        .field("moveSpeed", &PressButtonZo::moveSpeed)
        .field("desiredPosition", &PressButtonZo::desiredPosition)
        .field("desiredYvalue", &PressButtonZo::desiredYvalue)
        .field("desiredXvalue", &PressButtonZo::desiredXvalue)
        .field("desiredZvalue", &PressButtonZo::desiredZvalue)
        .method("callEvents", &PressButtonZo::callEvents);
  }
};

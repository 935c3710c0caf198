#pragma once
// Props that start a sound object.
//  propSoundon  on a contact with a figure (tag "ragdoll" or "nomoveragdoll")
//  propsss      when a contact with a breaker (tag "breaker") ends
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class propSoundon : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> sound;

  void onCollisionEnter(const rf::Collision& c) override;

  static void reflect(rf::TypeBuilder<propSoundon>& t) { t.field("sound", &propSoundon::sound); }
};

class propsss : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> sound;

  void onCollisionExit(const rf::Collision& c) override;

  static void reflect(rf::TypeBuilder<propsss>& t) { t.field("sound", &propsss::sound); }
};

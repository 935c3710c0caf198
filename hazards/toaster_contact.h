#pragma once
// ToasterContact: the toaster's slot, a trigger volume on a child of the toaster. The
// first figure limb (tag "ragdoll") to enter starts the toaster; the slot then ignores
// entries (isEntered) until the toaster's pop-up arms it again.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "hazards/toaster_cooking_zo.h"

class ToasterContact : public rf::Behaviour {
 public:
  rf::Ref<ToasterCookingZo> toaster;
  bool isEntered = false;

  void onTriggerEnter(rf::Collider& other) override;

  static void reflect(rf::TypeBuilder<ToasterContact>& t) {
    t.field("toaster", &ToasterContact::toaster).field("isEntered", &ToasterContact::isEntered);
  }
};

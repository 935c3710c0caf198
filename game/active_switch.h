#pragma once
// ActiveSwitch: lets interface buttons show and hide an object (the settings window,
// the shop panel, a popup): bind { target: the object, method: SetActive, argument: "true" }.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class ActiveSwitch : public rf::Behaviour {
 public:
  void SetActive(bool active);
  void Toggle();
  static void reflect(rf::TypeBuilder<ActiveSwitch>& t);
};

#pragma once
// videoOn: shows `video` on the first run of an installation only. The stored key
// "videoPlayer" (0 when missing) turns 1 the first time.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

class videoOn : public rf::Behaviour {
 public:
  static constexpr const char* kKey = "videoPlayer";
  rf::Ref<rf::GameObject> video;

  void start() override;

  static void reflect(rf::TypeBuilder<videoOn>& t) { t.field("video", &videoOn::video); }
};

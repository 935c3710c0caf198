#pragma once
// fpsDisplay: a frame-time read-out in the debug overlay, kept across scene loads.
//
// deltaTime follows the frame time with exponential smoothing (a tenth of the way each
// frame). The label, "12.3 ms (81 fps)", sits YPosition pixels below the top of the
// screen at XPosition, as wide as the screen and 2H/100 high, in white at font size
// 2H/20 (H = screen height, whole-number division). With the time scale at 0 the frame
// time decays toward 0 and the fps figure grows without bound.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

class fpsDisplay : public rf::Behaviour {
 public:
  float deltaTime = 0;  // smoothed, seconds
  float XPosition = 0;
  float YPosition = 300;

  void start() override;
  void update() override;
  void onGUI() override;

  // "{ms:0.0} ms ({fps:0.} fps)"; fps is 1 / deltaTime.
  static std::string format(float deltaTime);

  static void reflect(rf::TypeBuilder<fpsDisplay>& t) {
    t.field("deltaTime", &fpsDisplay::deltaTime)
        .field("XPosition", &fpsDisplay::XPosition)
        .field("YPosition", &fpsDisplay::YPosition);
  }

 private:
  std::string_view text();  // format() into buffer_: no allocation per frame
  char buffer_[64] = {};
};

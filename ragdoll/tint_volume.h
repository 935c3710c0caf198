#pragma once
// TintVolume: what the two tint-then-break trigger volumes share (BreakRagdollmakereddZo
// reacts on entry, triggerExitt on exit). Not a scene type of its own.
//
//  first frame         gathers every headCollisionBreak under `puppet` and resets the
//                      shared skin material to initialColor (the material outlives the
//                      level, so each level starts it white again)
//  StartColorChange    starts ChangeColorOverTime unless one is running
//  ChangeColorOverTime tints `material` from initialColor to targetColor over
//                      `duration` seconds of scaled time, then breaks the figure
//                      (explode on every gathered component, in order)
// The volume reacts only while `destroy` is set (the oven's switch sets it).
// The tinted material is the library's shared one and outlives the level, so the volume
// puts back the colour it found when it goes away: the next level's figures start in
// their own colours instead of the last tint.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

#include "engine/puppet/puppet.h"

namespace rf {
struct Material;
}  // namespace rf
class headCollisionBreak;

class TintVolume : public rf::Behaviour {
 public:
  rf::Ref<rf::Puppet> puppet;
  std::vector<rf::Ref<::headCollisionBreak>> headCollisionBreak;  // gathered on the first frame
  bool destroy = false;
  rf::AssetName material;  // a shared material of the library, tinted in place
  rf::Color initialColor{1, 1, 1, 1};
  bool isChanging = false;
  float duration = 2;
  rf::Color targetColor{1, 0, 0, 1};
  // What the break at the end of the tint is reported as; empty: this volume's own type.
  // A fire switch that starts the tint names it "fire".
  std::string breakKind;

  void start() override;
  void onDestroy() override;
  void StartColorChange();
  rf::Routine ChangeColorOverTime();

 protected:
  template <class T>
  static void reflectCommon(rf::TypeBuilder<T>& t) {
    t.field("puppet", &T::puppet)
        .field("headCollisionBreak", &T::headCollisionBreak)
        .field("destroy", &T::destroy)
        .field("material", &T::material)
        .field("initialColor", &T::initialColor)
        .field("isChanging", &T::isChanging)
        .field("duration", &T::duration)
        .field("targetColor", &T::targetColor)
        .method("StartColorChange", &T::StartColorChange);
  }
  // A tagged figure collider crossed the volume: tint if armed.
  void figureCrossed();

 private:
  void setColor(const rf::Color& c);
  std::shared_ptr<rf::Material> resolved_;
  rf::Color found_{1, 1, 1, 1};
  bool touched_ = false;  // found_ holds the colour from before our first write
};

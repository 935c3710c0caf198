#pragma once
// Tutorial hints.
//  TutorialController  hides its tutorial (the parent of its object) on the first frame
//                      when the stored flag under tutorialKey is 1, or on complete_Tutorial.
//                      Nothing in the game stores that flag. With hideOnTouch, the first
//                      touch that is not on the interface completes it, and the level
//                      forgets it, so closing the settings does not bring it back.
//  tutorialcheck       shows the pointing hand exactly while the rate-us popup is not shown.
//  tutorialHandDrag    the hint's finger on its RectTransform: it presses on `target` (a
//                      figure part, followed on screen), drags it up by `lift` world
//                      units, slams it down, lets go and fades; again every `period` s.
//  tutorialimageAnim   a hint button: the overlay shows for 2.5 s and the button locks for
//                      3.5 s (scaled time) after a press.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace rf {
class Animator;
class Button;
}  // namespace rf

class TutorialController : public rf::Behaviour {
 public:
  std::string tutorialKey;
  bool hideOnTouch = false;

  // The stored done flag (0 when missing). Setting it stores nothing.
  int Tutorial_state() const;
  void setTutorial_state(int) {}

  void start() override;
  void update() override;
  void complete_Tutorial();

  static void reflect(rf::TypeBuilder<TutorialController>& t);

 private:
  void hideTutorial();
};

class tutorialcheck : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> hand;

  void update() override;

  static void reflect(rf::TypeBuilder<tutorialcheck>& t);
};

class tutorialHandDrag : public rf::Behaviour {
 public:
  rf::Ref<rf::GameObject> target;
  float lift = 2.5f;     // world units
  float period = 2.6f;   // seconds (scaled time)
  float time = 0;        // seconds into the current period

  void update() override;

  // The finger's offset above the target (world units), its scale and alpha at a
  // fraction u of the period.
  struct Pose {
    float up, scale, alpha;
  };
  static Pose poseAt(float u, float lift);

  static void reflect(rf::TypeBuilder<tutorialHandDrag>& t);
};

class tutorialimageAnim : public rf::Behaviour {
 public:
  static constexpr float kOverlaySeconds = 2.5f;
  static constexpr float kLockSeconds = 3.5f;

  rf::Ref<rf::Animator> img;
  rf::Ref<rf::Button> buttton;
  rf::Ref<rf::GameObject> Imagee;

  void start() override;
  void btnfunc();
  void delay();
  void secDelay();

  static void reflect(rf::TypeBuilder<tutorialimageAnim>& t);
};

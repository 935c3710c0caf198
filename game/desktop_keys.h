#pragma once
// DesktopKeys: keyboard conveniences in the window, on the game-state object.
//   R    reload the level
//   N    next level at once (debug builds)
//   Esc  close the shop when it is open, else open / close the settings window
//   F3   debug drawing on / off
//   O    a simulated network outage on / off (the connectivity gate notices at its next test)
//   A    the developer's rewarded-ad panel open / closed
// R, N and Esc wait while a win is being played out, so they cannot cut the win
// sequence short, leave its completion panel over the next level or bring back the
// buttons and hints the win hid.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/ref.h"

namespace rf {
class GameObject;
}

class DesktopKeys : public rf::Behaviour {
 public:
#ifdef NDEBUG
  bool nextLevelKey = false;
#else
  bool nextLevelKey = true;
#endif

  rf::Ref<rf::GameObject> rewardPanel;

  void update() override;
  static void reflect(rf::TypeBuilder<DesktopKeys>& t);
};

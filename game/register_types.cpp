#include "game/register_types.h"

#include "engine/core/reflect.h"
#include "game/active_switch.h"
#include "game/app_controller_zo.h"
#include "game/desktop_keys.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/screen_utils.h"
#include "game/settings.h"
#include "game/shop_manager.h"
#include "game/splash_to_gameplay.h"
#include "game/test_panels.h"
#include "game/tutorial.h"

// Touch drag and camera.
#include "drag/boundary_wall.h"
#include "drag/change_cam_fov.h"
#include "drag/follow_camera_zo.h"
#include "drag/force_point_zo.h"
#include "drag/nearest_joint_picker.h"
#include "drag/nearest_soft_select.h"
#include "drag/set_cam_position.h"
#include "drag/shake_camera_zo.h"
#include "hazards/props_woken.h"
// End of touch drag and camera.

namespace game {

// Types a reference field names must come before the types that hold the field.
void registerTypes() {
  rf::registerType<LevelManager>("LevelManager");
  rf::registerType<GameManager>("GameManager");
  rf::registerType<SplashToGameplay>("SplashToGameplay");
  rf::registerType<Settings>("Settings");
  rf::registerType<TutorialController>("TutorialController");
  rf::registerType<tutorialcheck>("tutorialcheck");
  rf::registerType<tutorialimageAnim>("tutorialimageAnim");
  rf::registerType<ShopManager>("ShopManager");
  rf::registerType<AppController_Zo>("AppController_Zo");
  rf::registerType<ScreenReload>("ScreenReload");
  rf::registerType<EnableVu>("EnableVu");
  rf::registerType<AdsTest_Zo>("AdsTest_Zo");
  rf::registerType<GamePlayTest_Vu>("GamePlayTest_Vu");
  rf::registerType<GamePlayTest_Zo>("GamePlayTest_Zo");
  rf::registerType<DesktopKeys>("DesktopKeys");
  rf::registerType<ActiveSwitch>("ActiveSwitch");

  // Touch drag and camera, and the props a touch wakes.
  rf::registerType<bladeonsound>("bladeonsound");
  rf::registerType<moveforward>("moveforward");
  rf::registerType<ovenscript>("ovenscript");
  rf::registerType<leverreference>("leverreference");
  rf::registerType<NearestJointPicker>("NearestJointPicker");
  rf::registerType<NearestSoftSelect>("NearestSoftSelect");
  rf::registerType<forcePointZo>("forcePointZo");
  rf::registerType<boundaryWall>("boundaryWall");
  rf::registerType<ChangeCamFOV>("ChangeCamFOV");
  rf::registerType<FollowCameraZo>("FollowCameraZo");
  rf::registerType<SetCamPosition>("SetCamPosition");
  rf::registerType<ShakeCameraZo>("ShakeCameraZo");
  // End of touch drag and camera.
}

}  // namespace game

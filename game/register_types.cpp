/*
 * Ties the game's behaviour classes to the names the engine's reflection knows them by. It is one
 * straight run of calls, and each string repeats its class name exactly, including case and
 * underscores. The order matters wherever one type holds a reference to another; elsewhere the
 * grouping is only for the reader. There is no guard against a second run here: registerAllTypes
 * provides one, and registers the engine's types first because the fields of these classes refer
 * to them.
 */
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

// Ads, analytics and online services.
#include "services/ad_panels.h"
#include "services/ads_manager.h"
#include "services/connectivity.h"
#include "services/data_vu.h"
#include "services/rate_us.h"
#include "services/servicescall.h"
#include "services/test_ads_overlay.h"

// Ragdoll rig and reactions.
#include "hazards/force_jelly_zo.h"
#include "hazards/jelly_hits.h"
#include "hazards/wobble_jelly_zo.h"
#include "hazards/getglass.h"
#include "hazards/stapler_anim.h"
#include "ragdoll/custom_ik_controller.h"
#include "ragdoll/ik_goals.h"
#include "ragdoll/break_ragdoll.h"
#include "ragdoll/break_ragdoll_makeredd_zo.h"
#include "ragdoll/copy_pose_odin.h"
#include "ragdoll/enable_body.h"
#include "ragdoll/enemytag.h"
#include "ragdoll/head_collision_break.h"
#include "ragdoll/ignor_collisions.h"
#include "ragdoll/populate_rig_manager.h"
#include "ragdoll/ragdoll_anim_manager.h"
#include "ragdoll/ragdoll_components.h"
#include "ragdoll/ragdoll_controller.h"
#include "ragdoll/ragdoll_follow.h"
#include "ragdoll/ragdoll_follow_xy.h"
#include "ragdoll/ragdoll_follow_y.h"
#include "ragdoll/ragdoll_ref.h"
#include "ragdoll/trigger_exitt.h"
#include "ragdoll/two_ragdoll_controller.h"
// End of ragdoll rig and reactions.

// Touch drag and camera.
#include "drag/boundary_wall.h"
#include "drag/change_cam_fov.h"
#include "drag/follow_camera_zo.h"
#include "drag/force_point_1.h"
#include "drag/force_point_not_force.h"
#include "drag/force_point_soft_zo.h"
#include "drag/force_point_zo.h"
#include "drag/nearest_joint_picker.h"
#include "drag/nearest_soft_select.h"
#include "drag/set_cam_position.h"
#include "drag/shake_camera_zo.h"
#include "hazards/props_woken.h"
// End of touch drag and camera.

// Hazards: bombs, cannons, saws, fans.
#include "hazards/bombs.h"
#include "hazards/cannons.h"
#include "hazards/fans.h"
#include "hazards/saws.h"
// End of hazards.
// Hazards: electricity, the toaster, fire and smoke, bridges, lasers, flying hazards.
#include "hazards/bridge_break.h"
#include "hazards/electric_zo.h"
#include "hazards/fire_camp_zo.h"
#include "hazards/fire_level_script.h"
#include "hazards/fire_molotov_zo.h"
#include "hazards/fire_smoker_hammer.h"
#include "hazards/fire_thunder_particles.h"
#include "hazards/helicopter_trigger.h"
#include "hazards/laser_beam.h"
#include "hazards/laser_instance.h"
#include "hazards/laser_target.h"
#include "hazards/spawner_carinitiate_zo.h"
#include "hazards/toaster_contact.h"
#include "hazards/toaster_cooking_zo.h"
// End of electricity, toaster, fire, bridges, lasers and flying hazards.
// Force props, traps and small props, ambient motion.
#include "effects/elastic_effect.h"
#include "effects/fps_display.h"
#include "effects/rotations.h"
#include "effects/texture_offset_controller.h"
#include "effects/video_on.h"
#include "hazards/barrel_burst.h"
#include "hazards/constant_force_apply.h"
#include "hazards/cups_on.h"
#include "hazards/magnet_controller.h"
#include "hazards/move_toward_deaired.h"
#include "hazards/mover_cash_pick.h"
#include "hazards/mover_elephant.h"
#include "hazards/object_reset.h"
#include "hazards/power_up_size.h"
#include "hazards/press_button.h"
#include "hazards/prop_sounds.h"
#include "hazards/release_trigger.h"
#include "hazards/scooter_trigger.h"
#include "hazards/trap.h"
#include "hazards/treadmill.h"
// End of force props, traps and small props, ambient motion.

namespace game {

// Types a reference field names must come before the types that hold the field.
void registerTypes() {
  // Comes before GameManager, which has a Ref<LevelManager> field. LevelManager's own levelManager
  // field names the type being registered here, so no other game type has to precede it; its
  // remaining references are to GameObject, an engine type.
  rf::registerType<LevelManager>("LevelManager");
  // The scene file uses this same string as the component's key, and playOrder looks for it there
  // by hand together with 'levelss'. A rename has to cover the class, this string, the scene file
  // and playOrder together. The static CameraShake reference is not a per-object field, so
  // ShakeCameraZo may be registered much further down.
  rf::registerType<GameManager>("GameManager");
  rf::registerType<SplashToGameplay>("SplashToGameplay");
  // GameManager keeps its settings window, shop panel and rate-us popup as plain GameObject
  // references, not as Settings, ShopManager or Rateus. That is why those three can follow it in
  // the list.
  rf::registerType<Settings>("Settings");
  // LevelManager likewise points at its tutorial as a GameObject, so this type does not have to
  // precede it.
  rf::registerType<TutorialController>("TutorialController");
  rf::registerType<tutorialcheck>("tutorialcheck");
  rf::registerType<tutorialHandDrag>("tutorialHandDrag");
  rf::registerType<tutorialimageAnim>("tutorialimageAnim");
  rf::registerType<ShopManager>("ShopManager");
  rf::registerType<AppController_Zo>("AppController_Zo");
  // Exposes a method and no fields, so its place in the list is free.
  rf::registerType<ScreenReload>("ScreenReload");
  // Has to stay below GameManager, because its reflected GM field is a Ref<GameManager>.
  rf::registerType<EnableVu>("EnableVu");
  rf::registerType<AdsTest_Zo>("AdsTest_Zo");
  rf::registerType<GamePlayTest_Vu>("GamePlayTest_Vu");
  rf::registerType<GamePlayTest_Zo>("GamePlayTest_Zo");
  rf::registerType<DesktopKeys>("DesktopKeys");
  rf::registerType<ActiveSwitch>("ActiveSwitch");

  // Ragdoll rig and reactions, and the prop holders the break reaction reads.
  rf::registerType<RagdollRef>("RagdollRef");
  rf::registerType<RagdollComponents>("RagdollComponents");
  rf::registerType<PopulateRigManager>("PopulateRigManager");
  rf::registerType<CopyPoseOdin>("CopyPoseOdin");
  rf::registerType<RagdollController>("RagdollController");
  rf::registerType<ragdollAnimManager>("ragdollAnimManager");
  // This type and the next two are separate classes with near-identical names, and the case of the
  // first letter differs: ragdollFollow and ragdollFollowXy, but RagdollFollowY. The strings keep
  // that difference, so copy them as they are.
  rf::registerType<ragdollFollow>("ragdollFollow");
  rf::registerType<ragdollFollowXy>("ragdollFollowXy");
  rf::registerType<RagdollFollowY>("RagdollFollowY");
  // Not the same type as stapler, which is registered with the hazards.
  rf::registerType<staplerAnim>("staplerAnim");
  rf::registerType<getglass>("getglass");
  rf::registerType<headCollisionBreak>("headCollisionBreak");
  rf::registerType<twoRagdollController>("twoRagdollController");
  // GameManager's breakRagdoll field shares this name but is an AudioSource reference, so it
  // places no order between the two types.
  rf::registerType<BreakRagdoll>("BreakRagdoll");
  rf::registerType<BreakRagdollmakereddZo>("BreakRagdollmakereddZo");
  // Easily confused with triggerexit and Trigger further down; all three are distinct types under
  // distinct strings.
  rf::registerType<triggerExitt>("triggerExitt");
  rf::registerType<enemytag>("enemytag");
  rf::registerType<Enable_Body>("Enable_Body");
  rf::registerType<IgnorCollisions>("IgnorCollisions");
  // End of ragdoll rig and reactions.

  // Touch drag and camera, and the props a touch wakes.
  rf::registerType<moveforward>("moveforward");
  rf::registerType<ovenscript>("ovenscript");
  rf::registerType<leverreference>("leverreference");
  rf::registerType<NearestJointPicker>("NearestJointPicker");
  rf::registerType<NearestSoftSelect>("NearestSoftSelect");
  // Four force point types follow, each registered on its own under its own string. Registering
  // one does not cover the others, so a new variant needs its own line here as well as its header
  // above.
  rf::registerType<forcePointZo>("forcePointZo");
  rf::registerType<forcePoint1>("forcePoint1");
  rf::registerType<forcePointSoftZo>("forcePointSoftZo");
  rf::registerType<forcePointNotForce>("forcePointNotForce");
  // The groups here do not mirror the include groups: the jelly headers are included with the
  // ragdoll ones. When moving a line between groups, only the reference order has to be kept.
  rf::registerType<ForceJellyZo>("ForceJellyZo");
  rf::registerType<WobbleJellyZo>("WobbleJellyZo");
  rf::registerType<JellyWobbleAnimZo>("JellyWobbleAnimZo");
  rf::registerType<TriggerJellyKy>("TriggerJellyKy");
  // IKScript and IKScript1 are two types; the digit is part of the class name, as it is in
  // forcePoint1 and ObjectResetZo2.
  rf::registerType<IKScript>("IKScript");
  rf::registerType<IKScript1>("IKScript1");
  rf::registerType<RagdollBikeIK>("RagdollBikeIK");
  rf::registerType<CustomIKController>("CustomIKController");
  rf::registerType<boundaryWall>("boundaryWall");
  rf::registerType<ChangeCamFOV>("ChangeCamFOV");
  rf::registerType<FollowCameraZo>("FollowCameraZo");
  rf::registerType<SetCamPosition>("SetCamPosition");
  // LevelManager and GameManager were registered long before this, which works because the camera
  // shake is reached through GameManager's static member and not through a reflected field.
  rf::registerType<ShakeCameraZo>("ShakeCameraZo");
  // End of touch drag and camera.

  // Hazards.
  rf::registerType<CollectionBombZo>("CollectionBombZo");
  rf::registerType<bomb>("bomb");
  rf::registerType<nukeBomb>("nukeBomb");
  rf::registerType<tnts>("tnts");
  // CannonZo and CanonZo, two lines below, differ by a single letter and are both registered. A
  // slip in the spelling therefore names another existing type instead of an unknown one.
  rf::registerType<CannonZo>("CannonZo");
  rf::registerType<cannonBall>("cannonBall");
  rf::registerType<CanonZo>("CanonZo");
  rf::registerType<TriggerCanonZo>("TriggerCanonZo");
  rf::registerType<TriggerDetonatorZo>("TriggerDetonatorZo");
  rf::registerType<PushDownDetonatorZo>("PushDownDetonatorZo");
  rf::registerType<saw>("saw");
  rf::registerType<bladeonsound>("bladeonsound");
  rf::registerType<TrapBearZo>("TrapBearZo");
  // The bare class name is the whole key; staplerAnim above is registered separately.
  rf::registerType<stapler>("stapler");
  rf::registerType<hammerhiton>("hammerhiton");
  rf::registerType<fanZo>("fanZo");
  rf::registerType<fan_trigger>("fan_trigger");
  rf::registerType<TornadoMovement>("TornadoMovement");
  // End of hazards.
  // Electricity, the toaster, fire and smoke, bridges, lasers, flying hazards.
  rf::registerType<SocketElectricZo>("SocketElectricZo");
  rf::registerType<TowerElectricZo>("TowerElectricZo");
  rf::registerType<ToasterCookingZo>("ToasterCookingZo");
  rf::registerType<ToasterContact>("ToasterContact");
  rf::registerType<MolotovFireZo>("MolotovFireZo");
  rf::registerType<FireCampZo>("FireCampZo");
  rf::registerType<firelevelscript>("firelevelscript");
  rf::registerType<EnableDisableThunderParticles>("EnableDisableThunderParticles");
  rf::registerType<SmokerHammerEmitterZo>("SmokerHammerEmitterZo");
  rf::registerType<bridgechild>("bridgechild");
  rf::registerType<bridgeBreak>("bridgeBreak");
  rf::registerType<LaserTarget>("LaserTarget");
  rf::registerType<LaserBeam>("LaserBeam");
  rf::registerType<InstanceLaser>("InstanceLaser");
  rf::registerType<HelliTrigger>("HelliTrigger");
  rf::registerType<AirPlaneTrigger>("AirPlaneTrigger");
  rf::registerType<CarinitiateZo>("CarinitiateZo");
  // End of electricity, toaster, fire, bridges, lasers and flying hazards.
  // Force props, traps and small props, ambient motion.
  rf::registerType<MagneticControllerZo>("MagneticControllerZo");
  rf::registerType<Treadmill>("Treadmill");
  rf::registerType<EventsButtonZo>("EventsButtonZo");
  rf::registerType<PressButtonZo>("PressButtonZo");
  rf::registerType<ConstantForceApplyZo>("ConstantForceApplyZo");
  rf::registerType<ApplyForce>("ApplyForce");
  rf::registerType<powerUpSize>("powerUpSize");
  rf::registerType<Trap>("Trap");
  // ObjectResetZo and ObjectResetZo2 are independent entries, so a change to one registration
  // leaves the other as it was.
  rf::registerType<ObjectResetZo>("ObjectResetZo");
  rf::registerType<ObjectResetZo2>("ObjectResetZo2");
  rf::registerType<triggerexit>("triggerexit");
  rf::registerType<movementelephant>("movementelephant");
  rf::registerType<Player_CashPick>("Player_CashPick");
  rf::registerType<cupsOn>("cupsOn");
  rf::registerType<propSoundon>("propSoundon");
  rf::registerType<propsss>("propsss");
  rf::registerType<Trigger>("Trigger");
  rf::registerType<moveTowardDeaired>("moveTowardDeaired");
  rf::registerType<ElasticEffect>("ElasticEffect");
  // Rotate, RotateObj and Rotater are three different classes, so the full string is needed to
  // tell them apart.
  rf::registerType<Rotate>("Rotate");
  rf::registerType<RotateObj>("RotateObj");
  rf::registerType<WingsRotation>("WingsRotation");
  rf::registerType<FidgetRotation>("FidgetRotation");
  rf::registerType<Rotater>("Rotater");
  rf::registerType<TextureOffsetController>("TextureOffsetController");
  rf::registerType<fpsDisplay>("fpsDisplay");
  rf::registerType<videoOn>("videoOn");
  // End of force props, traps and small props, ambient motion.
  // Ads, analytics and online services.
  rf::registerType<servicescall>("servicescall");
  rf::registerType<AttributionCustomEvent>("AttributionCustomEvent");
  rf::registerType<Data_Vu>("Data_Vu");
  // LevelManager reaches AdsManager and servicescall through their static instance pointers, not
  // through fields, so both can be registered after it.
  rf::registerType<AdsManager>("AdsManager");
  rf::registerType<RewardedAdsController>("RewardedAdsController");
  rf::registerType<RewardPanel>("RewardPanel");
  rf::registerType<BannerManagerZo>("BannerManagerZo");
  rf::registerType<DestroyAdsLoadPannelZo>("DestroyAdsLoadPannelZo");
  rf::registerType<TurnOnOffOnActivation>("TurnOnOffOnActivation");
  rf::registerType<RectBannerManager>("RectBannerManager");
  // The three connectivity checks are separate types that share a prefix; each needs its own
  // entry.
  rf::registerType<CheckInternet>("CheckInternet");
  rf::registerType<CheckInternetZo>("CheckInternetZo");
  rf::registerType<CheckInternetPing_Vu>("CheckInternetPing_Vu");
  rf::registerType<Rateus>("Rateus");
  rf::registerType<rmanger>("rmanger");
  // A new type that holds a reference to one of the types above belongs below that type's line;
  // one that others refer to belongs above its first holder.
  rf::registerType<TestAdsOverlay>("TestAdsOverlay");
  // End of ads, analytics and online services.
}

}  // namespace game

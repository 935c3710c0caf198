// A figure broken in a level as the game runs it: the game-state object in the Gameplay
// scene, a level with its controller, camera shake and break particles, and a humanoid
// whose limbs carry the head-break reaction. Each way of breaking it ends the level with
// the whole win sequence.
#include <gtest/gtest.h>

#include "drag/shake_camera_zo.h"
#include "engine/app/engine_setup.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/io/prefs.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "engine/platform/progression_analytics.h"
#include "engine/puppet/humanoid_builder.h"
#include "engine/puppet/humanoid_rig.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/register_types.h"
#include "hazards/getglass.h"
#include "io/temp_dir.h"
#include "ragdoll/head_collision_break.h"
#include "ragdoll/ragdoll_ref.h"

namespace {

enum class Way { HardLanding, Breaker, Glass };

struct LevelBreakTest : ::testing::TestWithParam<Way> {
  rf::test::TempDir dir;
  rf::Engine engine;
  rf::RecordingHaptics haptics;
  rf::RecordingProgressionAnalytics progression;
  // This and the record below are filled when level001 is built, so they hold nothing usable until
  // the Gameplay scene has loaded the level.
  rf::Humanoid figure;
  RagdollRef* record = nullptr;
  std::vector<rf::Rigidbody*> panes;

  LevelBreakTest() {
    rf::registerEngineTypes();
    game::registerTypes();
    rf::Prefs::open(dir.path());
    rf::Haptics::setCurrent(&haptics);
    rf::ProgressionAnalytics::setCurrent(&progression);
    rf::installSystems(engine);
    engine.scenes().addScene("Gameplay", [](rf::Scene& s, std::string&) {
      auto* root = s.createObject("GameManager");
      auto* gm = root->addComponent<GameManager>();
      for (int i = 0; i < GameManager::kLevelCount; ++i)
        gm->levelss.push_back(0);  // every index plays level001
      gm->completePanel = s.createObject("Complete Panel", &root->transform());
      gm->completePanel->setActive(false);
      gm->breakRagdoll = root->addComponent<rf::AudioSource>();
      // A source that started by itself would add a voice of its own and blur the count taken
      // around the break.
      gm->breakRagdoll->playOnAwake = false;
      gm->breakSound = "break";
      return true;
    });
    engine.scenes().addScene("level001", [this](rf::Scene& s, std::string&) {
      auto* lm = s.createObject("Level")->addComponent<LevelManager>();
      lm->breakParticles = s.createObject("Break Particles");
      lm->breakParticles->setActive(false);
      auto* cam = s.createObject("Main Camera");
      cam->setTag("MainCamera");
      cam->transform().setPosition({0, 2, -10});
      cam->addComponent<rf::Camera>();
      // The object is inactive while the shake component is added, so the component is already
      // disabled when the object becomes active. The later check that it is enabled then shows
      // that the break switched it on.
      cam->setActive(false);
      cam->addComponent<ShakeCameraZo>()->setEnabled(false);
      cam->setActive(true);
      buildLevel(s);
      return true;
    });
  }
  // The globals point at members of this fixture, and a destructor body runs before the members
  // are destroyed, so they are cleared while the recorders still exist. CameraShake is static and
  // would otherwise keep its reference beyond this level.
  ~LevelBreakTest() override {
    rf::Haptics::setCurrent(nullptr);
    rf::ProgressionAnalytics::setCurrent(nullptr);
    GameManager::CameraShake.reset();
    rf::Prefs::close();
  }

  rf::GameObject* floor(rf::Scene& s, const char* tag, bool pane) {
    auto* g = s.createObject(pane ? "Pane" : "Floor");
    g->setTag(tag);
    g->transform().setPosition({0, -0.5f, 0});
    g->addComponent<rf::BoxCollider>()->setSize({8, 1, 8});
    return g;
  }

  void buildLevel(rf::Scene& s) {
    const Way way = GetParam();
    rf::HumanoidOptions o;
    o.name = "Dummy";
    o.controller = "";
    // From 25 a free fall takes about 2.3 s under normal gravity, well inside the 5 s the test
    // allows. From 0.6 the landing is gentle, and the tag of what is touched has to cause the
    // break.
    o.position = {0, way == Way::HardLanding ? 25.0f : 0.6f, 0};
    figure = rf::buildHumanoid(o);
    figure.puppet->pinWeight = 0;  // flung: nothing holds it up
    record = figure.root->addComponent<RagdollRef>();
    record->ragdollNumber = 1;
    for (auto& body : figure.puppet->bodies) {  // the muscles are made when the level wakes
      auto* hcb = body->gameObject()->addComponent<headCollisionBreak>();
      hcb->impactThresholdOnground = 6;  // a level value for this ~5 kg figure
    }
    if (way == Way::HardLanding) floor(s, "ground", false);
    if (way == Way::Breaker) floor(s, "breaker", false);
    if (way == Way::Glass) {
      auto* set = s.createObject("Glass");
      auto* group = set->addComponent<getglass>();
      for (int i = 0; i < 2; ++i) {
        auto* pane = floor(s, "glass", true);
        pane->transform().setParent(&set->transform());
        // The panes are 8 wide, so they span x from -4 to 4 and from 5 to 13. The figure starts
        // above the first; the second is out of reach of a straight drop and so shows that the
        // group releases the whole set.
        pane->transform().setPosition({i == 0 ? 0.0f : 9.0f, -0.5f, 0});
        auto* rb = pane->addComponent<rf::Rigidbody>();
        rb->setIsKinematic(true);
        panes.push_back(rb);
        group->glasses.emplace_back(pane);
      }
      auto* below = s.createObject("Far Below");
      below->transform().setPosition({0, -30, 0});
      below->addComponent<rf::BoxCollider>()->setSize({40, 1, 40});
    }
  }

  // Greyness is judged by material name, not by colour: one renderer with no material, or with a
  // name lacking ".broken", makes the answer false.
  bool allGrey() const {
    for (auto* r : figure.root->getComponentsInChildren<rf::MeshRenderer>(true))
      if (!r->sharedMaterial() || r->sharedMaterial()->name.find(".broken") == std::string::npos)
        return false;
    return true;
  }
  int severed() const {
    int n = 0;
    for (int i = 0; i < figure.puppet->muscleCount(); ++i) n += !figure.puppet->isConnected(i);
    return n;
  }
};

TEST_P(LevelBreakTest, TheBreakEndsTheLevelWithTheWholeWinSequence) {
  ASSERT_TRUE(engine.scenes().loadNow("Gameplay"));
  engine.runFrames(2);  // the game-state object loads level001
  ASSERT_EQ(engine.scenes().activeScene()->name(), "level001");
  GameManager& gm = *GameManager::instance;
  ASSERT_TRUE(gm.levelManager);
  ASSERT_TRUE(GameManager::CameraShake);
  // Taken before the break, so whatever is already playing cancels out and a difference of one is
  // the break sound alone.
  const int voices = rf::AudioMixer::instance().playingVoices();
  EXPECT_FALSE(gm.isWin);

  // 300 frames at 60 per second are the 5 s of the message. The loop ends in the frame that sets
  // isWin, so the checks after it see the state right after the win, before the panel's delay has
  // run.
  int frames = 0;
  while (!gm.isWin && frames < 300) engine.frame(), ++frames;
  ASSERT_TRUE(gm.isWin) << "no break within 5 s";
  EXPECT_TRUE(record->isbreakerOnly);
  EXPECT_GT(severed(), 0) << "a limb came off";
  EXPECT_TRUE(allGrey()) << "the figure turned grey";
  EXPECT_EQ(haptics.vibrations, 1);
  EXPECT_EQ(rf::AudioMixer::instance().playingVoices(), voices + 1) << "the break sound";
  EXPECT_TRUE(GameManager::CameraShake && GameManager::CameraShake->enabled()) << "the camera shakes";
  EXPECT_TRUE(gm.levelManager->breakParticles->activeSelf()) << "break particles";
  // The list is filled for the glass way alone, so this loop checks nothing for the other two.
  for (auto* p : panes) EXPECT_FALSE(p->isKinematic()) << "the whole pane set falls";

  // Two seconds of frames plus two spare ones, 122 in all, carry the test past the panel's delay.
  engine.runFrames(2 * 60 + 2);
  EXPECT_TRUE(gm.completePanel->activeSelf()) << "completion panel two seconds after the win";
  int completes = 0;
  for (auto& e : progression.events) completes += e.status == rf::ProgressionStatus::Complete;
  EXPECT_EQ(completes, 1) << "one win however many limbs broke";
}

// Each way becomes a test with its own fixture and engine. The test framework accepts only
// letters, digits and underscores in these names, and the default branch stands for Glass.
INSTANTIATE_TEST_SUITE_P(Ways, LevelBreakTest, ::testing::Values(Way::HardLanding, Way::Breaker, Way::Glass),
                         [](const auto& info) {
                           switch (info.param) {
                             case Way::HardLanding:
                               return std::string("HardLanding");
                             case Way::Breaker:
                               return std::string("Breaker");
                             default:
                               return std::string("Glass");
                           }
                         });

}  // namespace

/*
 * Steps an animator through a small door controller and checks its states, events and sampled
 * tracks, then does the same for the simple clip player, the colour hook and the file loader. The
 * fixture builds a Door / Hinge / Lamp hierarchy whose names match the track paths in the
 * controller text, with a probe on the door that collects the events. Time moves only through
 * engine frames, so sampled values are compared with a tolerance and run lengths stay clear of key
 * times. The loader tests work without the fixture and look at error places and at which loaded
 * objects are shared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/anim/anim_assets.h"
#include "engine/anim/anim_hooks.h"
#include "engine/anim/anim_types.h"
#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/io/paths.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "io/temp_dir.h"

namespace {

// Counts the animation events it receives.
struct EventProbe : rf::Behaviour {
  // Counts hit() alone; order also records tick and arg, while switchOff leaves no trace in
  // either.
  int hits = 0;
  int lastArg = 0;
  std::vector<std::string> order;
  void hit() { ++hits, order.push_back("hit"); }
  void tick() { order.push_back("tick"); }
  void withArg(int v) { lastArg = v, order.push_back("arg"); }
  // Disables the animator from inside its own event call, the case where the remaining events must
  // not follow.
  void switchOff() { gameObject()->getComponent<rf::Animator>()->setEnabled(false); }
  static void reflect(rf::TypeBuilder<EventProbe>& t) {
    t.method("hit", &EventProbe::hit)
        .method("tick", &EventProbe::tick)
        .method("withArg", &EventProbe::withArg)
        .method("switchOff", &EventProbe::switchOff);
  }
};

// Empty on purpose: it gives the "enabled" track a component to switch, found by its registered
// name.
struct Toggled : rf::Behaviour {};

// The swing clip lasts 1 s, so its normalized time equals seconds and the yaw is 90 times that.
// The from-any rule matches as long as mode is 2, whatever the state, and the way back from
// spinning needs a speed below 0, which the default 0 does not meet. Only that last transition has
// a duration, so it is the one that blends.
const char* kDoor = R"(
controller: door
parameters:
  - { name: open, type: trigger }
  - { name: speed, type: float, default: 0 }
  - { name: mode, type: int }
default: closed
states:
  - { name: closed, clip: shut }
  - { name: opening, clip: swing }
  - { name: opened, clip: held }
  - { name: spinning, clip: spin }
transitions:
  - { from: closed, to: opening, trigger: open }
  - { from: opening, to: opened, exitTime: 1 }
  - { from: any, to: spinning, conditions: [ { param: mode, equals: 2 } ] }
  - { from: spinning, to: closed, conditions: [ { param: speed, less: 0 } ], duration: 0.5 }
clips:
  shut:
    tracks:
      - { path: Hinge, rotation: [[0, 0, 0, 0]] }
  swing:
    length: 1
    tracks:
      - path: Hinge
        rotation: [[0, 0, 0, 0], [1, 0, 90, 0]]
        interpolation: linear
      - path: Hinge/Lamp
        active: [[0, false], [0.5, true]]
      - path: Hinge
        enabled: { component: Toggled, keys: [[0, true], [0.75, false]] }
      - path: Hinge
        color: [[0, [1, 1, 1, 1]], [1, [1, 0, 0, 1]]]
    events:
      - { time: 0.5, method: hit }
      - { time: 1, method: withArg, arg: 7 }
  held:
    tracks:
      - { path: Hinge, rotation: [[0, 0, 90, 0]] }
  spin:
    loop: true
    length: 0.5
    tracks:
      - path: Hinge
        position: [[0, 0, 0, 0], [0.5, 0, 2, 0]]
        interpolation: linear
    events:
      - { time: 0, method: tick }
)";

struct AnimatorTest : ::testing::Test {
  AnimatorTest() {
    // Registration comes before parsing, because the controller text names Toggled as a component
    // and the parser refuses unknown component names.
    rf::registerAnimTypes();
    rf::registerType<EventProbe>("EventProbe");
    rf::registerType<Toggled>("Toggled");
    door = rf::GameObject::create("Door");
    hinge = rf::GameObject::create("Hinge", &door->transform());
    lamp = rf::GameObject::create("Lamp", &hinge->transform());
    toggled = hinge->addComponent<Toggled>();
    probe = door->addComponent<EventProbe>();
    animator = door->addComponent<rf::Animator>();
    std::vector<rf::FileError> errors;
    auto c = rf::parseAnimatorController(kDoor, "door.yaml", errors);
    EXPECT_TRUE(c) << rf::formatErrors(errors);
    animator->setController(c);
  }
  // The colour handler is global, and one test installs a lambda that captures its own locals by
  // reference. Clearing it here keeps later tests from calling into a destroyed vector.
  ~AnimatorTest() override { rf::setMaterialColorHandler(nullptr); }
  float yaw() const { return rf::math::eulerAngles(hinge->transform().localRotation()).y; }
  // Frames of 1/60 s.
  void run(float seconds) { engine.runFrames(static_cast<int>(seconds * 60 + 0.5f)); }

  // Declared first, so the engine is built before the constructor body creates objects in it.
  rf::Engine engine;
  rf::GameObject *door, *hinge, *lamp;
  Toggled* toggled;
  EventProbe* probe;
  rf::Animator* animator;
};

TEST_F(AnimatorTest, TriggerMovesToItsStateAndFiresTheEventOnce) {
  run(0.5f);
  EXPECT_EQ(animator->currentStateName(), "closed");
  EXPECT_EQ(probe->hits, 0);

  animator->setTrigger("open");
  // A single frame both takes the transition and consumes the trigger.
  engine.frame();
  EXPECT_EQ(animator->currentStateName(), "opening");
  EXPECT_FALSE(animator->getBool("open")) << "the transition consumed the trigger";
  // 36 frames bring the clip to about 0.6 s: past the hit event at 0.5 and short of the end event
  // at 1.
  run(0.6f);
  EXPECT_NEAR(yaw(), 90 * animator->normalizedTime(), 2);
  EXPECT_EQ(probe->hits, 1);
  // Runs well past the end of swing. The held clip has no events, so a second hit could only come
  // from swing sending it twice.
  run(2);
  EXPECT_EQ(animator->currentStateName(), "opened") << "exit time 1 leaves at the clip's end";
  EXPECT_EQ(probe->hits, 1) << "exactly once per pass";
  EXPECT_EQ(probe->lastArg, 7) << "the end event ran with its argument";
  EXPECT_NEAR(yaw(), 90, 1e-3);
}

TEST_F(AnimatorTest, DiscreteTracksSetFlagsAndColours) {
  std::vector<rf::Color> colours;
  // Keeps only the hinge's colours, since the handler is called for whichever object a colour
  // track drives.
  rf::setMaterialColorHandler([&](rf::GameObject& g, const rf::Color& c) {
    if (&g == hinge) colours.push_back(c);
  });
  animator->play("opening");
  run(0.25f);
  EXPECT_FALSE(lamp->activeSelf());
  EXPECT_TRUE(toggled->enabled());
  // 15 frames and then 33 make 0.8 s in all: past the lamp's key at 0.5 and the component's at
  // 0.75, yet before the clip ends and the state changes.
  run(0.55f);
  EXPECT_TRUE(lamp->activeSelf());
  EXPECT_FALSE(toggled->enabled());
  ASSERT_FALSE(colours.empty());
  // Green runs from 1 to 0 over the one-second clip, so at 0.8 it is about 0.2; red is 1 in both
  // keys and must not move.
  EXPECT_NEAR(colours.back().y, 1 - animator->normalizedTime(), 0.05) << "white fades to red";
  EXPECT_NEAR(colours.back().x, 1, 1e-5);
}

TEST_F(AnimatorTest, DisabledAnimatorIsFrozen) {
  animator->play("opening");
  // Stops at 0.3 s, before the hit event at 0.5, so a clock that kept running while disabled would
  // show up as a hit.
  run(0.3f);
  const float t = animator->normalizedTime(), y = yaw();
  animator->setEnabled(false);
  hinge->transform().setLocalPosition({0, 5, 0});
  run(1);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), t);
  EXPECT_FLOAT_EQ(yaw(), y);
  EXPECT_EQ(hinge->transform().localPosition(), rf::vec3(0, 5, 0)) << "nothing is written while disabled";
  EXPECT_EQ(probe->hits, 0);
  animator->setEnabled(true);
  // Another 0.3 s takes the clip from 0.3 to about 0.6 s, and the event at 0.5 comes only now: the
  // disabled second did not count.
  run(0.3f);
  EXPECT_GT(animator->normalizedTime(), t);
  EXPECT_EQ(probe->hits, 1);
}

TEST_F(AnimatorTest, LoopingStateSendsItsEventEveryCycle) {
  animator->setInteger("mode", 2);
  engine.frame();
  ASSERT_EQ(animator->currentStateName(), "spinning");
  run(1.2f);  // entry at 0, then 0.5 and 1.0
  // Mode stays 2 throughout, so re-entering the same state would restart the clip at time 0 and
  // add ticks beyond these three.
  EXPECT_EQ(std::count(probe->order.begin(), probe->order.end(), "tick"), 3);
  EXPECT_EQ(animator->currentStateName(), "spinning")
      << "a from-any transition does not restart its own state";
}

TEST_F(AnimatorTest, CrossFadeBlendsTheTwoStates) {
  animator->setInteger("mode", 2);
  run(0.2f);
  // Mode has to leave 2 as well; otherwise the from-any rule would match again and pull the
  // animator back to spinning.
  animator->setInteger("mode", 0);
  animator->setFloat("speed", -1);
  engine.frame();  // spinning -> closed, fading 0.5 s
  EXPECT_TRUE(animator->isInTransition());
  // 0.6 s outlasts the 0.5 s fade, so the blend must be over.
  run(0.6f);
  EXPECT_FALSE(animator->isInTransition());
  EXPECT_EQ(animator->currentStateName(), "closed");
}

TEST_F(AnimatorTest, EventThatDisablesTheAnimatorStopsTheRest) {
  // Built in code: two events at the same time; the first switches the animator off.
  auto clip = std::make_shared<rf::AnimationClip>();
  clip->name = "off";
  // Both events share the time 0.1 and hit is listed second, so zero hits proves that sending
  // stops between two events of the same moment, not just at the next frame.
  clip->events = {{0.1f, "switchOff", {}}, {0.1f, "hit", {}}};
  clip->setLength(1);
  auto c = std::make_shared<rf::AnimatorController>("off");
  c->addState("a", clip);
  ASSERT_TRUE(c->finish());
  // Replaces the door controller the fixture installed; the single state "a" becomes the one that
  // plays.
  animator->setController(c);
  run(0.5f);
  EXPECT_FALSE(animator->enabled());
  EXPECT_EQ(probe->hits, 0);
}

TEST_F(AnimatorTest, UnknownParametersAndStatesChangeNothing) {
  animator->setTrigger("nope");
  // The float is not converted: it still reads 0 below, where a conversion of true would give 1.
  animator->setBool("speed", true);  // wrong type
  EXPECT_FALSE(animator->play("nowhere"));
  // A frame runs before the checks, so a change that was merely queued would show too.
  engine.frame();
  EXPECT_EQ(animator->currentStateName(), "closed");
  EXPECT_FLOAT_EQ(animator->getFloat("speed"), 0);
}

TEST(AnimAssetsTest, BadFilesAreRefusedWithTheirPlace) {
  struct Row {
    const char* yaml;
    const char* where;  // expected "line:col: field"
  };
  const Row rows[] = {
      {"controller: a\nstates:\n  - { name: s, speed: fast }\n", "3:23: states[0].speed"},
      {"controller: a\nstates:\n  - { name: s }\ntransitions:\n  - { from: s, to: t, exitTime: 1 }\n",
       "5:20: transitions[0].to"},
      {"controller: a\nparameters:\n  - { name: p, type: trigger }\nstates: [ { name: s } ]\n"
       "transitions:\n  - { from: s, to: s, conditions: [ { param: p, greater: 1 } ] }\n",
       "6:58: transitions[0].conditions[0].greater"},
      {"controller: a\nstates: [ { name: s, clip: c } ]\nclips:\n  c:\n    tracks:\n      - { path: x, "
       "position: [[1, 0, 0, 0], [0.5, 1, 1, 1]] }\n",
       "6:45: clips.c.tracks[0].position[1]"},
      {"controller: a\nstates: [ { name: s } ]\ntransitions:\n  - { from: s, to: s }\n",
       "4:5: transitions[0]"},
      {"controller: a\nstates: [ { name: s, colour: red } ]\n", "2:22: states[0]"},
      {"controller: a\nstates: [ { name: s, clip: c } ]\nclips:\n  c:\n    tracks:\n      - { path: x, "
       "enabled: { component: NoSuchThing, keys: [[0, true]] } }\n",
       "6:42: clips.c.tracks[0].enabled.component"},
  };
  for (const Row& r : rows) {
    std::vector<rf::FileError> errors;
    EXPECT_FALSE(rf::parseAnimatorController(r.yaml, "x.yaml", errors)) << r.yaml;
    ASSERT_FALSE(errors.empty()) << r.yaml;
    // Only the first error is compared, and as a part of the text, so the wording after the place
    // is free to change.
    EXPECT_NE(errors[0].str().find(std::string("x.yaml:") + r.where), std::string::npos) << errors[0].str();
  }
}

TEST(AnimAssetsTest, ShippedControllersLoad) {
  rf::registerAnimTypes();
  for (const char* name : {"figure"}) {
    std::vector<rf::FileError> errors;
    EXPECT_TRUE(rf::loadAnimatorController(name, errors)) << rf::formatErrors(errors);
  }
}

TEST_F(AnimatorTest, SimpleClipPlayerPlaysItsDefaultClipOnce) {
  std::vector<rf::FileError> errors;
  auto clip = rf::parseAnimationClip(R"(
clip: fire
tracks:
  - path: Hinge
    scale: [[0, 1, 1, 1], [0.5, 2, 2, 2]]
events:
  - { time: 0.5, method: hit }
)",
                                     "fire.yaml", errors);
  ASSERT_TRUE(clip) << rf::formatErrors(errors);
  auto* player = door->addComponent<rf::Animation>();
  // Keeps the fixture's animator from running on the same hinge beside the clip player.
  animator->setEnabled(false);
  player->setClip(clip);
  EXPECT_TRUE(player->isPlaying()) << "plays automatically";
  run(1);
  EXPECT_FALSE(player->isPlaying());
  // The event sits on the last key, so this also checks that reaching the end does not skip it.
  EXPECT_EQ(probe->hits, 1);
  EXPECT_NEAR(hinge->transform().localScale().x, 2, 1e-4);
  player->play();
  run(0.1f);
  // The scale stood at 2 after the first pass; a value under 1.5 after 0.1 s means sampling went
  // back to the first key.
  EXPECT_LT(hinge->transform().localScale().x, 1.5f) << "play starts over";
  run(1);
  EXPECT_EQ(probe->hits, 2);
}

}  // namespace

namespace {

TEST(AnimHooksTest, ColourTracksTintTheRenderersOwnMaterial) {
  rf::Engine engine;
  // Starts without a handler, so the tint below must come from the one registered next.
  rf::setMaterialColorHandler(nullptr);
  rf::registerAnimTypes();  // installs the renderer tint
  auto* g = rf::GameObject::create("lamp");
  auto* r = g->addComponent<rf::MeshRenderer>();
  r->setMesh("box");
  r->setMaterial("white");
  rf::applyMaterialColor(*g, rf::Color(1, 0, 0, 1));
  ASSERT_TRUE(r->hasOwnMaterial());
  EXPECT_EQ(r->material()->color, rf::Color(1, 0, 0, 1));
  // Other renderers may use the same shared material, so a tint written there would colour them as
  // well.
  EXPECT_NE(r->sharedMaterial()->color, rf::Color(1, 0, 0, 1)) << "the shared material stays";
}

}  // namespace

// Loaded controllers and clips are kept while their files are unchanged, and an edited
// file (even one of the same size and time stamp) is read again at the next load; a
// controller follows an edit of a clip file it took a state from.
TEST(AnimAssetsTest, KeptAssetsGiveWayToEditedFiles) {
  namespace fs = std::filesystem;
  rf::registerAnimTypes();
  rf::test::TempDir tmp;
  const fs::path dir = tmp / "animators";
  fs::create_directories(dir);
  // Rewrites a file and puts its old time stamp back. The texts differ in one character of equal
  // length (1 or 2 seconds, state a or b), so only the content tells two versions apart.
  auto write = [&](const char* name, const std::string& yaml) {
    const fs::path file = dir / name;
    const bool existed = fs::exists(file);
    const auto stamp = existed ? fs::last_write_time(file) : fs::file_time_type{};
    // The temporary stream closes at the end of this statement, before the stamp is restored; a
    // later flush would set a new time again.
    std::ofstream(file) << yaml;
    if (existed) fs::last_write_time(file, stamp);
  };
  auto clipFile = [](int seconds) {
    return "clip: swing\nlength: " + std::to_string(seconds) + "\ntracks:\n  - path: Hinge\n    rotation: [[0, 0, 0, 0]]\n";
  };
  write("swing.yaml", clipFile(1));
  write("door.yaml", "controller: door\nstates:\n  - { name: a, clip: swing }\n");
  rf::setAssetRoot(tmp.path());
  std::vector<rf::FileError> errors;
  auto door = rf::loadAnimatorController("door", errors);
  ASSERT_TRUE(door) << rf::formatErrors(errors);
  // Compares pointers: an unchanged file gives the same object, not an equal copy.
  EXPECT_EQ(rf::loadAnimatorController("door", errors), door);
  EXPECT_FLOAT_EQ(door->states()[0].clip->length(), 1);

  write("swing.yaml", clipFile(2));
  auto swing = rf::loadAnimationClip("swing", errors);
  ASSERT_TRUE(swing) << rf::formatErrors(errors);
  EXPECT_FLOAT_EQ(swing->length(), 2);
  auto door2 = rf::loadAnimatorController("door", errors);
  ASSERT_TRUE(door2);
  EXPECT_NE(door2, door);
  // door.yaml itself did not change here. The rebuilt controller holds the very clip object the
  // direct load returned, so both loads share one kept clip.
  EXPECT_EQ(door2->states()[0].clip, swing);

  write("door.yaml", "controller: door\nstates:\n  - { name: b, clip: swing }\n");
  auto door3 = rf::loadAnimatorController("door", errors);
  ASSERT_TRUE(door3);
  EXPECT_EQ(door3->states()[0].name, "b");
  // The asset root is shared by the whole process; left set, later loads would look in this test's
  // temporary folder.
  rf::setAssetRoot({});
}

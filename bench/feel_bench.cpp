// ragfling-bench feel [--level NAME] [--drops N] [--seed S] [--verbose]: how the drag
// and the throw feel, in a real level as the game plays it (Gameplay boots the level,
// forcePointZo takes the pointer from a scripted track at 60 frames a second). Every
// finger track moves at human speed, no faster than 8 screen heights per second, and
// keeps to the play area as the player meets it: inside the side walls, under the top
// wall (which sits below the interface bar), above the ground, read from the level's
// walls at the figure's depth.
//
//   reach  a part (chest, pelvis, head, a hand, a foot) is grabbed and carried at 1.5
//          screen heights/s to a point of the play area (half and three quarters up,
//          and as high as a part's centre can go); 0.3 s after the finger stops, the
//          part's distance from the finger on screen, in screen heights.
//          Goal: at most 0.05 for every case.
//   throw  the chest is carried to a start point just above the ground, held, then
//          swiped at 1, 2 and 4 screen heights/s (straight up and 30 degrees either
//          side) and let go while moving; the swipe ends low enough that the figure,
//          flying on at 0.7 of the finger's speed, stays clear of the walls over the
//          0.06 s in which the pelvis velocity is measured, on screen, against the
//          finger's. Goal: at least 0.6 of the finger's speed, within 20 degrees of
//          its direction, for every swipe. A throw that hits a wall says so.
//   drop   seeded runs: a random part is carried to a random x at the top of the play
//          area (high) or a quarter of the screen height above the ground (low), held
//          until the hanging figure stops swinging, let go; broken within 3 s or not.
//          Goals: high at least 95 % broken, low at most 5 %.
//
// Prints the cases with --verbose (for each drop, every limb's largest ground contact
// impulse, its speed just before and when after the release), then last one line of
// figures; exits 1 when a goal is missed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "bench/benches.h"
#include "bench/throw_swipe.h"
#include "game/play_order.h"
#include "drag/force_point_zo.h"
#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/pointer_track.h"
#include "engine/io/file_error.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "engine/io/scene_list.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/game_manager.h"
#include "game/register_types.h"
#include "ragdoll/ragdoll_ref.h"

namespace {

using rf::vec2;
using rf::vec3;
using bench::kCarrySpeed;
using bench::kReachMargin;
using bench::kThrowWindow;

constexpr int kWidth = 540, kHeight = 960;
constexpr double kFrame = 1.0 / 60;
constexpr float kMaxFingerSpeed = 8;  // screen heights per second
constexpr float kStill = 0.2f;        // units/s: a held figure's limbs have stopped swinging

constexpr float kReachGoal = 0.05f;
constexpr float kThrowGoal = 0.6f, kThrowAngleGoal = 20;
constexpr float kHighGoal = 0.95f, kLowGoal = 0.05f;

// Largest ground contact impulse each limb has taken.
class GroundProbe : public rf::Behaviour {
 public:
  float largest = 0, speed = 0, at = 0;
  rf::vec3 v{0};
  void fixedUpdate() override {
    if (auto* rb = gameObject()->getComponent<rf::Rigidbody>()) v = rb->velocity();
  }
  bool hitWall = false;  // touched a play-area wall
  void onCollisionEnter(const rf::Collision& c) override {
    if (!c.gameObject) return;
    if (c.gameObject->compareTag("leftWall") || c.gameObject->compareTag("rightWall") ||
        c.gameObject->compareTag("topWall"))
      hitWall = true;
    if (!c.gameObject->compareTag("ground")) return;
    const float j = glm::length(c.impulse);
    if (j <= largest) return;
    largest = j;
    speed = glm::length(v);
    at = rf::Time::time();
  }
};

// A finger track in normalised screen points (x across the width, y up the height),
// one event per frame while it moves, so the pointer never jumps.
class Track {
 public:
  float t = 0.05f;  // first event lands a frame or so after the track starts
  vec2 at{0};

  void down(vec2 p) {
    at = p;
    add(rf::PointerTrackEvent::Kind::Down);
  }
  void hold(float seconds) { t += seconds; }
  // Moves at `speed` screen heights per second along a straight line.
  void moveTo(vec2 p, float speed) {
    speed = std::min(speed, kMaxFingerSpeed);
    const vec2 from = at;
    const float len = heights(p - from);
    const int steps = std::max(1, static_cast<int>(std::ceil(len / speed / kFrame)));
    for (int i = 1; i <= steps; ++i) {
      t += static_cast<float>(len / speed / steps);
      at = from + (p - from) * (static_cast<float>(i) / steps);
      add(rf::PointerTrackEvent::Kind::Move);
    }
  }
  void up() { add(rf::PointerTrackEvent::Kind::Up); }
  rf::PointerTrack done() const { return rf::PointerTrack(events_); }

  // Length of a normalised screen offset in screen heights.
  static float heights(vec2 d) { return std::hypot(d.x * kWidth / kHeight, d.y); }

 private:
  void add(rf::PointerTrackEvent::Kind k) {
    rf::PointerTrackEvent e;
    e.t = t;
    e.kind = k;
    e.point = at;
    e.hasPoint = true;
    events_.push_back(e);
  }
  std::vector<rf::PointerTrackEvent> events_;
};

// One level booted the way the game boots it, with its figure settled.
class Level {
 public:
  rf::Engine engine;
  forcePointZo* drag = nullptr;
  rf::Camera* camera = nullptr;
  rf::Puppet* puppet = nullptr;
  bool ok = false;

  explicit Level(const std::string& name, int index) {
    engine.setHeadless(true);
    rf::installSystems(engine);
    engine.system<rf::InputSystem>().setLive(false);
    rf::Prefs::setInt("CurrentLevel", index);
    rf::Prefs::setInt("currentLevelText", index + 1);
    std::vector<rf::FileError> errors;
    if (!rf::useSceneFiles(engine.scenes(), errors) || !engine.scenes().loadNow("Gameplay")) return;
    for (int i = 0; i < 20 && engine.scenes().activeScene()->name() != name; ++i) engine.frame();
    if (engine.scenes().activeScene()->name() != name) return;
    for (int i = 0; i < 30; ++i) engine.frame();  // walls placed, figure settled
    drag = rf::findObjectOfType<forcePointZo>();
    camera = drag ? drag->mainCamera.get() : nullptr;
    puppet = drag ? drag->puppet.get() : nullptr;
    ok = drag && camera && puppet;
  }
  ~Level() {
    GameManager::CameraShake.reset();
    GameManager::changeFOVCam.reset();
  }

  vec2 screenOf(vec3 world) const {
    const vec3 s = camera->worldToScreenPoint(world);
    return {s.x / kWidth, s.y / kHeight};
  }
  rf::Rigidbody* body(const char* bone) const {
    const int i = puppet->muscleIndex(bone);
    return i >= 0 ? puppet->muscle(i).body.get() : nullptr;
  }
  // The ground under the figure, on screen.
  float groundY() const { return screenOf(vec3(0, 0, body("pelvis")->position().z)).y; }
  // The play area as the player meets it, on screen at the figure's depth: inside the
  // side walls, under the top wall (which sits below the interface bar), above the
  // ground. The walls' inner faces are their objects' positions.
  using Area = bench::ScreenArea;
  Area area() const {
    const float z = body("pelvis")->position().z;
    Area a;
    a.bottom = groundY();
    if (auto* w = rf::GameObject::findWithTag("leftWall")) a.left = screenOf(vec3(w->transform().position().x, 0, z)).x;
    if (auto* w = rf::GameObject::findWithTag("rightWall"))
      a.right = screenOf(vec3(w->transform().position().x, 0, z)).x;
    if (auto* w = rf::GameObject::findWithTag("topWall")) a.top = screenOf(vec3(0, w->transform().position().y, z)).y;
    return a;
  }
  // Screen heights per world unit at the depth of a point.
  float heightsPerUnit(vec3 world) const {
    return Track::heights(screenOf(world + vec3(0, 1, 0)) - screenOf(world));
  }
  bool broken() const {
    for (auto* r : rf::findObjectsOfType<RagdollRef>())
      if (r->isbreakerOnly) return true;
    return false;
  }
  float fastestLimb() const {
    float v = 0;
    for (int i = 0; i < puppet->muscleCount(); ++i) v = std::max(v, glm::length(puppet->muscle(i).body->velocity()));
    return v;
  }
  void play(const Track& t) { engine.system<rf::InputSystem>().playTrack(t.done()); }
  void run(float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) engine.frame();
  }
  // Runs until the track's time passes t (track time starts at play()).
  void runUntil(double start, double t) {
    while (rf::Time::unscaledTime() - start < t) engine.frame();
  }
};

// A point of the reachable play area: u across it, v up from the ground to the highest
// point a part's centre can reach.
vec2 inArea(const Level::Area& a, vec2 uv) {
  const float mx = kReachMargin * kHeight / kWidth;
  return {a.left + mx + uv.x * (a.right - a.left - 2 * mx), a.bottom + uv.y * (a.top - kReachMargin - a.bottom)};
}

const char* const kReachParts[] = {"chest", "pelvis", "head", "hand.r", "foot.l"};
const vec2 kReachTargets[] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.75f}, {0.25f, 1}, {0.75f, 1}};

float reachCase(const std::string& level, int index, const char* part, vec2 where, bool verbose) {
  Level l(level, index);
  if (!l.ok) return 1e9f;
  const vec2 target = inArea(l.area(), where);
  Track t;
  t.down(l.screenOf(l.body(part)->position()));
  t.moveTo(target, kCarrySpeed);
  const float stopAt = t.t;
  t.hold(1.0f);
  t.up();
  const double start = rf::Time::unscaledTime();
  l.play(t);
  l.runUntil(start, stopAt + 0.3);
  NearestJointPicker* picker = l.drag->selectNearestJoint.get();
  if (!picker || !picker->closestCollider) return 1e9f;
  const vec2 partOnScreen = l.screenOf(picker->closestCollider->transform().position());
  const vec2 finger = l.screenOf(l.drag->currentMousePositionWithRespToWorld);
  const float d = Track::heights(partOnScreen - finger);
  if (verbose)
    std::printf("reach %-7s to (%.2f, %.2f): %.3f screen heights off the finger\n", part, target.x, target.y, d);
  return d;
}

struct Throw {
  float fraction = 0, angle = 0;
};

Throw throwCase(const std::string& level, int index, float speed, float tiltDeg, bool verbose) {
  Level l(level, index);
  if (!l.ok) return {};
  rf::Rigidbody* pelvis = l.body("pelvis");
  const float aspect = static_cast<float>(kWidth) / kHeight;
  const auto [begin, end, dir] = bench::throwSwipe(l.area(), speed, tiltDeg, aspect);
  Track t;
  t.down(l.screenOf(l.body("chest")->position()));
  t.moveTo(begin, kCarrySpeed);
  t.hold(0.8f);
  t.moveTo(end, speed);
  const float releaseAt = t.t;
  t.up();
  const double start = rf::Time::unscaledTime();
  l.play(t);
  l.runUntil(start, releaseAt);
  while (rf::Input::getMouseButton(0)) l.engine.frame();
  std::vector<GroundProbe*> probes;
  for (int i = 0; i < l.puppet->muscleCount(); ++i)
    probes.push_back(l.puppet->muscle(i).body->gameObject()->addComponent<GroundProbe>());
  const vec3 p0 = pelvis->worldCenterOfMass();
  const double t0 = rf::Time::time();
  l.run(kThrowWindow);
  const vec3 p1 = pelvis->worldCenterOfMass();
  const float dt = static_cast<float>(rf::Time::time() - t0);
  const vec2 v = (l.screenOf(p1) - l.screenOf(p0)) / dt;
  const vec2 vh(v.x * aspect, v.y);  // screen heights per second
  Throw r;
  r.fraction = glm::length(vh) / speed;
  r.angle = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(vh), dir), -1.0f, 1.0f)));
  bool slammed = false;
  for (auto* p : probes) slammed = slammed || p->hitWall;
  if (verbose)
    std::printf(
        "throw %.0f screen heights/s, %+3.0f deg, (%.2f, %.2f) to (%.2f, %.2f): pelvis at %.2f of the finger's "
        "speed, %.0f deg off%s\n",
        speed, tiltDeg, begin.x, begin.y, end.x, end.y, r.fraction, r.angle, slammed ? "; hit a wall" : "");
  return r;
}

bool dropCase(const std::string& level, int index, uint32_t seed, bool high, bool verbose) {
  Level l(level, index);
  if (!l.ok) return false;
  std::mt19937 rng(seed);
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  const int n = l.puppet->muscleCount();
  const int part = std::uniform_int_distribution<int>(0, n - 1)(rng);
  rf::Rigidbody* body = l.puppet->muscle(part).body.get();
  const Level::Area a = l.area();
  const float x = inArea(a, {uniform(0.25f, 0.75f), 0}).x;
  const float y = high ? inArea(a, {0, 1}).y : a.bottom + 0.25f;
  Track t;
  t.down(l.screenOf(body->position()));
  t.moveTo({x, y}, uniform(0.8f, kCarrySpeed));
  std::vector<GroundProbe*> probes;
  for (int i = 0; i < n; ++i) probes.push_back(l.puppet->muscle(i).body->gameObject()->addComponent<GroundProbe>());
  const double start = rf::Time::unscaledTime();
  l.play(t);
  l.runUntil(start, t.t + 0.5);
  // Let go once the hanging figure has stopped swinging (or after 3 s), as a player
  // drops it.
  for (int f = 0; f < 180 && l.fastestLimb() > kStill; ++f) l.engine.frame();
  auto& input = l.engine.system<rf::InputSystem>();
  input.stopTrack();
  input.queuePointerUp(rf::Input::mousePosition());
  l.engine.frame();
  for (auto* p : probes) p->largest = 0;
  const float released = rf::Time::time();
  const bool brokenEarly = l.broken();  // broken while carried: counts, but say so
  l.run(3.0f);
  const bool b = l.broken();
  if (verbose) {
    std::printf("drop %s seed %u, %s: %s%s; impulses", high ? "high" : "low", seed,
                l.puppet->muscle(part).body->name().c_str(), b ? "broken" : "whole", brokenEarly ? " (while held)" : "");
    for (int i = 0; i < n; ++i)
      if (probes[size_t(i)]->largest > 0)
        std::printf(" %s %.1f@%.1fm/s,%.2fs", l.puppet->muscle(i).body->name().c_str(), probes[size_t(i)]->largest,
                    probes[size_t(i)]->speed, probes[size_t(i)]->at - released);
    std::printf("\n");
  }
  return b;
}

}  // namespace

int runFeelBench(int argc, char** argv) {
  std::string level = "level001";
  int drops = 100;
  uint32_t seed = 1;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--verbose") verbose = true;
    if (i + 1 >= argc) continue;
    if (a == "--level") level = argv[i + 1];
    if (a == "--drops") drops = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--seed") seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  rf::log::setLevel("error");
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::error_code ec;
  const auto data = std::filesystem::temp_directory_path() / ("ragfling-bench-feel-" + std::to_string(getpid()));
  std::filesystem::create_directories(data, ec);
  auto renderer = rf::makeNullRenderer({kWidth, kHeight});
  rf::Renderer::setCurrent(renderer.get());
  rf::Screen::setSize(kWidth, kHeight);
  rf::registerEngineTypes();
  game::registerTypes();
  rf::registerType<GroundProbe>("benchGroundProbe");
  rf::setDataDir(data);  // the analytics queue too, not the player's folder
  rf::Prefs::open(data);
  const auto t0 = std::chrono::steady_clock::now();
  int rc = 0;
  const int index = game::playIndexOfScene(game::sceneNumber(level));
  if (index < 0) rc = 2;
  if (rc == 0) {
    Level probe(level, index);
    if (!probe.ok) {
      std::fprintf(stderr, "cannot play %s: no level with a camera, a drag controller and a figure\n", level.c_str());
      rc = 2;
    }
  }
  if (rc == 0) {
    float reach = 0;
    for (const char* part : kReachParts)
      for (vec2 target : kReachTargets) reach = std::max(reach, reachCase(level, index, part, target, verbose));

    float throwFraction[3] = {1e9f, 1e9f, 1e9f}, throwAngle[3] = {0, 0, 0};
    const float speeds[3] = {1, 2, 4};
    for (int s = 0; s < 3; ++s)
      for (float tilt : {-30.0f, 0.0f, 30.0f}) {
        const Throw r = throwCase(level, index, speeds[s], tilt, verbose);
        throwFraction[s] = std::min(throwFraction[s], r.fraction);
        throwAngle[s] = std::max(throwAngle[s], r.angle);
      }

    int high = 0, low = 0;
    for (int k = 0; k < drops; ++k) {
      high += dropCase(level, index, seed + static_cast<uint32_t>(k), true, verbose);
      low += dropCase(level, index, seed + 1000u + static_cast<uint32_t>(k), false, verbose);
    }
    const float highShare = static_cast<float>(high) / drops, lowShare = static_cast<float>(low) / drops;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s in %.1f s: goals reach <= %.2f, throw >= %.2f within %.0f deg, high drops >= %.0f %%, "
                "low drops <= %.0f %%\n",
                level.c_str(), secs, kReachGoal, kThrowGoal, kThrowAngleGoal, kHighGoal * 100, kLowGoal * 100);
    bool pass = reach <= kReachGoal && highShare >= kHighGoal && lowShare <= kLowGoal;
    for (int s = 0; s < 3; ++s) pass = pass && throwFraction[s] >= kThrowGoal && throwAngle[s] <= kThrowAngleGoal;
    std::printf(
        "reach=%.3f throw1=%.2f/%.0fdeg throw2=%.2f/%.0fdeg throw4=%.2f/%.0fdeg high_broken=%.0f%% "
        "low_broken=%.0f%% %s\n",
        reach, throwFraction[0], throwAngle[0], throwFraction[1], throwAngle[1], throwFraction[2], throwAngle[2],
        highShare * 100, lowShare * 100, pass ? "pass" : "FAIL");
    rc = pass ? 0 : 1;
  }
  rf::Prefs::close();
  rf::setDataDir({});
  rf::Renderer::setCurrent(nullptr);
  std::filesystem::remove_all(data, ec);
  return rc;
}

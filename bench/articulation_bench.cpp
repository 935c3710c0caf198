// ragfling-bench articulation [--level NAME] [--tracks N] [--seed S] [--verbose]
//   [--substeps N] [--iterations N] [--erp E] [--max-joint-speed V] [--joint-friction T]
//   [--spin-cap W] [--split-impulse 0|1]: a measured prototype of the intact figure as a
// reduced-coordinate articulation (the last options change only the multibody's world,
// see bench/multibody_figure.h; by default it has the game's settings). Each
// case boots a real level as the game plays it (the figure prefab, its room, walls and
// drag controller), copies its figures onto a btMultiBody each (bench/multibody_figure.h:
// the game world's shapes, masses, pivots and limits; no muscles) in a world of their
// own with the level's static colliders, and then drives both side by side, fixed step
// for fixed step: the game's rigid figure through the finger, the multibody through
// the game's drag spring with the same pick, goal and values, worked out before every
// substep.
//
//   throw   the feel bench's swipes on the level (the chest carried to just above the
//           ground, held 0.8 s, swiped at 1, 2 and 4 screen heights/s, straight up and
//           30 degrees either side, let go): the pelvis speed on screen over the
//           0.06 s after the release as a fraction of the finger's speed, the least
//           of the three swipes at each speed; for the standard drag (30 / 2.5, the
//           scenes' until they took 110 / 3.5) and a stiff one (100 / 2), each set on
//           the drag controller at load.
//   whole   the widest joint gap and the deepest penetration into the floor or a
//           wall over the throws and N seeded human-speed tracks on the level and N / 4
//           on level 2, with the stiff drag (a random part grabbed, four strokes at 1..8
//           screen heights/s to random points of the screen, a hold, a release, a
//           second of fall). The game's
//           side is its FigureProbe (while whole); the multibody's the same measures
//           on its own world (its joints are closed by construction: the gap checks it).
//   cost    ms per fixed step over the tracks: the game's whole fixed phase, and the
//           multibody world's step, on the level (one figure) and on level 2 (two).
//
// Prints the cases with --verbose, then last one line of figures; exits 1 when the
// multibody misses a goal (gap <= 1 cm, penetration <= 2 cm, throw4 >= 0.6 with the
// stiff drag).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/benches.h"
#include "bench/level_play.h"
#include "bench/multibody_figure.h"
#include "bench/throw_swipe.h"
#include "drag/force_point_zo.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/profile.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/bullet_world.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"

namespace {

using rf::vec2;
using rf::vec3;

constexpr float kAspect = float(game::HeadlessGame::kWidth) / game::HeadlessGame::kHeight;
using bench::kCarrySpeed;
using bench::kThrowWindow;
constexpr float kGapGoal = 0.01f, kPenetrationGoal = 0.02f, kThrowGoal = 0.6f;

struct Drag {
  float spring, damping;
};
constexpr Drag kStandard{30, 2.5f}, kStiff{100, 2};

bench::MultiBodyFigures::Options gOptions;

float heights(vec2 d) { return std::hypot(d.x * kAspect, d.y); }
vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

struct Totals {
  float rigidGap = 0, rigidPen = 0, mbGap = 0, mbPen = 0;
  std::string rigidPenAt, mbPenAt;
  double gameSeconds = 0, mbSeconds = 0;
  long steps = 0;
};

// One level played by the game and by the multibody copy in lockstep.
class SideBySide {
 public:
  SideBySide(bench::LevelPlay& play, Drag drag, const bench::MultiBodyFigures::Options& options) : play_(play) {
    for (int i = 0; i < 30; ++i) play_.frame();  // walls placed, figure settled
    drag_ = rf::findObjectOfType<forcePointZo>();
    if (drag_) {
      drag_->springForce = drag.spring;
      drag_->dampingFactor = drag.damping;
    }
    mb_ = std::make_unique<bench::MultiBodyFigures>(play_.engine(), options);
    play_.probe().reset();
    steps_ = physicsSteps();
  }
  bool ok() const { return drag_ && mb_->figureCount() == play_.figureCount(); }
  bench::MultiBodyFigures& mb() { return *mb_; }

  void frame() {
    const double before = fixed_.seconds;
    play_.frame();
    sync(fixed_.seconds - before);
  }
  void press(vec2 p) {
    const double before = fixed_.seconds;
    play_.press(p);
    sync(fixed_.seconds - before);
  }
  void release() {
    const double before = fixed_.seconds;
    play_.release();
    sync(fixed_.seconds - before);
  }
  void hold(float seconds) {
    for (int f = 0, n = int(std::lround(seconds / bench::kFrame)); f < n; ++f) frame();
  }
  // One frame per step of the finger, as a finger moves.
  void stroke(vec2 p, float speed) {
    speed = std::clamp(speed, 0.01f, bench::kFingerSpeed);
    const float step = speed * bench::kFrame * 0.999f;
    for (;;) {
      const vec2 d = p - play_.finger();
      const float h = heights(d);
      const vec2 next = h <= step ? p : play_.finger() + d * (step / h);
      const double before = fixed_.seconds;
      play_.stroke(next, speed);
      sync(fixed_.seconds - before);
      if (h <= step) return;
    }
  }

  // Pelvis centres of mass of figure 0.
  vec3 rigidPelvis() const {
    const rf::Puppet* p = play_.figure(0);
    return p->muscle(p->muscleIndex("pelvis")).body->worldCenterOfMass();
  }
  vec3 mbPelvis() const { return toGlm(mb_->linkTransform(0, -1).getOrigin()); }

  void addTo(Totals& t) const {
    rf::FigureProbe& probe = play_.probe();
    t.rigidGap = std::max(t.rigidGap, probe.widestGap());
    if (probe.deepestPenetration() > t.rigidPen) t.rigidPen = probe.deepestPenetration(), t.rigidPenAt = probe.deepestAt();
    t.mbGap = std::max(t.mbGap, mb_->widestGap());
    if (mb_->deepestPenetration() > t.mbPen) t.mbPen = mb_->deepestPenetration(), t.mbPenAt = mb_->deepestAt();
    t.gameSeconds += gameSeconds_;
    t.mbSeconds += mbSeconds_;
    t.steps += stepped_;
  }

 private:
  // Steps the multibody as often as the game stepped in the frame just run, pulled as
  // the game's drag controller pulled in it.
  void sync(double gameSeconds) {
    const long now = physicsSteps();
    if (now == steps_) return;
    mirrorPull();
    gameSeconds_ += gameSeconds;
    for (; steps_ < now; ++steps_, ++stepped_) mbSeconds_ += mb_->step();
  }
  long physicsSteps() { return long(play_.engine().system<rf::PhysicsSystem>().world().impl().steps); }
  void mirrorPull() {
    bench::MultiBodyFigures::Pull& s = mb_->pull;
    s.on = false;
    NearestJointPicker* picker = drag_->selectNearestJoint.get();
    if (!drag_->isPicked || !picker || !picker->closestCollider || !picker->closestBody ||
        !(picker->closestDistance < drag_->distanceAllowedForLine))
      return;
    rf::Rigidbody* body = picker->closestBody.get();
    for (int i = 0; i < play_.figureCount(); ++i)
      if (play_.figure(i)->muscleIndex(body) >= 0) s.figure = i;
    s.probe = mb_->linkOf(s.figure, body->name());
    if (s.probe < -1) return;
    s.target = s.probe;
    s.scale = 1;
    const std::string picked = picker->closestCollider->gameObject()->name();
    if (picked == "hand.l" || picked == "hand.r") {
      // The game passes a hand's pull up the arm, to the upper arm.
      s.target = mb_->parentOf(s.figure, mb_->parentOf(s.figure, s.probe));
      s.scale = 1.1f;
    }
    // The anchor, the picked collider's place, in the probe's centre-of-mass frame.
    const vec3 com = body->worldCenterOfMass();
    const vec3 local = glm::inverse(body->rotation()) * (picker->closestCollider->transform().position() - com);
    s.anchor = btVector3(local.x, local.y, local.z);
    const vec3 g = drag_->currentMousePositionWithRespToWorld;
    s.goal = btVector3(g.x, g.y, g.z);
    const float perStep = rf::Time::fixedDeltaTime() * 1000.0f;
    s.stiffness = drag_->springForce * perStep;
    s.damping = drag_->dampingFactor * perStep;
    s.dampTarget = drag_->stillTime() >= forcePointZo::kSteadyAfter && s.target != s.probe;
    s.on = true;
  }

  bench::LevelPlay& play_;
  forcePointZo* drag_ = nullptr;
  std::unique_ptr<bench::MultiBodyFigures> mb_;
  rf::profile::Entry& fixed_ = rf::profile::entry("fixed");
  long steps_ = 0, stepped_ = 0;
  double gameSeconds_ = 0, mbSeconds_ = 0;
};

// The play area on screen at the figure's depth (as the feel bench finds it).
using Area = bench::ScreenArea;
Area areaOf(const bench::LevelPlay& play, float z) {
  Area a;
  a.bottom = play.toScreen(vec3(0, 0, z)).y;
  if (auto* w = rf::GameObject::findWithTag("leftWall")) a.left = play.toScreen(vec3(w->transform().position().x, 0, z)).x;
  if (auto* w = rf::GameObject::findWithTag("rightWall"))
    a.right = play.toScreen(vec3(w->transform().position().x, 0, z)).x;
  if (auto* w = rf::GameObject::findWithTag("topWall")) a.top = play.toScreen(vec3(0, w->transform().position().y, z)).y;
  return a;
}

struct ThrowResult {
  float rigid = 0, mb = 0, rigidAngle = 0, mbAngle = 0;
};

float angleOff(vec2 v, vec2 dir) {
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(v), dir), -1.0f, 1.0f)));
}

ThrowResult throwCase(int level, Drag drag, float speed, float tiltDeg, Totals& totals,
                      bool verbose) {
  ThrowResult r;
  bench::LevelPlay play;
  if (!play.open(level)) return r;
  SideBySide side(play, drag, gOptions);
  if (!side.ok()) return r;
  rf::Puppet* puppet = play.figure(0);
  rf::Rigidbody* chest = puppet->muscle(puppet->muscleIndex("chest")).body.get();
  const auto [begin, end, dir] = bench::throwSwipe(areaOf(play, side.rigidPelvis().z), speed, tiltDeg, kAspect);
  side.press(play.toScreen(chest->position()));
  side.stroke(begin, kCarrySpeed);
  side.hold(0.8f);
  side.stroke(end, speed);
  side.release();
  const vec3 g0 = side.rigidPelvis(), m0 = side.mbPelvis();
  const double t0 = rf::Time::time();
  side.hold(kThrowWindow);
  const float dt = float(rf::Time::time() - t0);
  auto onScreen = [&](vec3 p0, vec3 p1) {
    const vec2 v = (play.toScreen(p1) - play.toScreen(p0)) / dt;
    return vec2(v.x * kAspect, v.y);
  };
  const vec2 vg = onScreen(g0, side.rigidPelvis()), vm = onScreen(m0, side.mbPelvis());
  r.rigid = glm::length(vg) / speed, r.rigidAngle = angleOff(vg, dir);
  r.mb = glm::length(vm) / speed, r.mbAngle = angleOff(vm, dir);
  side.addTo(totals);
  if (verbose)
    std::printf("throw %.0f/%.1f at %.0f screen heights/s, %+3.0f deg: rigid %.2f (%.0f deg), multibody %.2f (%.0f deg)\n",
                drag.spring, drag.damping, speed, tiltDeg, r.rigid, r.rigidAngle, r.mb, r.mbAngle);
  return r;
}

void trackCase(int level, Drag drag, unsigned seed, Totals& totals, bool verbose) {
  bench::LevelPlay play;
  if (!play.open(level)) return;
  SideBySide side(play, drag, gOptions);
  if (!side.ok()) return;
  std::mt19937 rng(seed);
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  rf::Puppet* p = play.figure(pick(play.figureCount()));
  rf::Rigidbody* limb = p->muscle(pick(p->muscleCount())).body.get();
  side.press(play.toScreen(limb->position()));
  for (int s = 0; s < 4; ++s) side.stroke({uniform(0.06f, 0.94f), uniform(0.05f, 0.93f)}, uniform(1, bench::kFingerSpeed));
  side.hold(0.5f);
  side.release();
  side.hold(1.0f);
  Totals one;
  side.addTo(one);
  side.addTo(totals);
  if (verbose)
    std::printf("track level %d seed %u (%s): rigid gap %.2f cm, penetration %.2f cm (%s); multibody gap %.2f cm, "
                "penetration %.2f cm (%s)\n",
                level, seed, limb->name().c_str(), 100 * one.rigidGap, 100 * one.rigidPen, one.rigidPenAt.c_str(),
                100 * one.mbGap, 100 * one.mbPen, one.mbPenAt.c_str());
}

double perStep(double seconds, long steps) { return steps ? 1e3 * seconds / double(steps) : 0; }

}  // namespace

int runArticulationBench(int argc, char** argv) {
  int level = 1, tracks = 20;
  unsigned seed = 1;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--verbose") verbose = true;
    if (i + 1 >= argc) continue;
    if (a == "--level") level = std::max(1, std::atoi(argv[i + 1] + (std::string(argv[i + 1]).size() > 5 ? 5 : 0)));
    if (a == "--tracks") tracks = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--seed") seed = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
    if (a == "--substeps") gOptions.substeps = std::atoi(argv[i + 1]);
    if (a == "--iterations") gOptions.iterations = std::atoi(argv[i + 1]);
    if (a == "--erp") gOptions.erp = float(std::atof(argv[i + 1]));
    if (a == "--max-joint-speed") gOptions.maxJointSpeed = float(std::atof(argv[i + 1]));
    if (a == "--joint-friction") gOptions.jointFriction = float(std::atof(argv[i + 1]));
    if (a == "--spin-cap") gOptions.spinCap = float(std::atof(argv[i + 1]));
    if (a == "--split-impulse") gOptions.splitImpulse = std::atoi(argv[i + 1]) != 0;
  }
  rf::log::setLevel("error");
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  bench::registerAll();
  const auto t0 = std::chrono::steady_clock::now();

  Totals whole, throwsBy[2];
  float rigidThrow[2][3], mbThrow[2][3];
  const float speeds[3] = {1, 2, 4};
  const Drag drags[2] = {kStandard, kStiff};
  for (int d = 0; d < 2; ++d)
    for (int s = 0; s < 3; ++s) {
      rigidThrow[d][s] = mbThrow[d][s] = 1e9f;
      for (float tilt : {-30.0f, 0.0f, 30.0f}) {
        const ThrowResult r = throwCase(level, drags[d], speeds[s], tilt, throwsBy[d], verbose);
        rigidThrow[d][s] = std::min(rigidThrow[d][s], r.rigid);
        mbThrow[d][s] = std::min(mbThrow[d][s], r.mb);
      }
    }
  Totals one, two;
  for (int k = 0; k < tracks; ++k) trackCase(level, kStiff, seed + unsigned(k), one, verbose);
  for (int k = 0; k < std::max(1, tracks / 4); ++k) trackCase(2, kStiff, seed + 500u + unsigned(k), two, verbose);
  for (int d = 0; d < 2; ++d)
    std::printf("throws %.0f/%.1f: rigid gap %.2f cm, penetration %.2f cm (%s); multibody gap %.2f cm, penetration %.2f cm (%s)\n",
                drags[d].spring, drags[d].damping, 100 * throwsBy[d].rigidGap, 100 * throwsBy[d].rigidPen,
                throwsBy[d].rigidPenAt.c_str(), 100 * throwsBy[d].mbGap, 100 * throwsBy[d].mbPen, throwsBy[d].mbPenAt.c_str());
  for (const Totals* t : {&one, &two})
    std::printf("tracks on level %d: rigid gap %.2f cm, penetration %.2f cm (%s); multibody gap %.2f cm, penetration %.2f cm (%s)\n",
                t == &one ? level : 2, 100 * t->rigidGap, 100 * t->rigidPen, t->rigidPenAt.c_str(), 100 * t->mbGap,
                100 * t->mbPen, t->mbPenAt.c_str());
  for (const Totals* t : {&throwsBy[0], &throwsBy[1], &one, &two}) {
    whole.rigidGap = std::max(whole.rigidGap, t->rigidGap);
    whole.mbGap = std::max(whole.mbGap, t->mbGap);
    if (t->rigidPen > whole.rigidPen) whole.rigidPen = t->rigidPen, whole.rigidPenAt = t->rigidPenAt;
    if (t->mbPen > whole.mbPen) whole.mbPen = t->mbPen, whole.mbPenAt = t->mbPenAt;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("level %d in %.1f s (%d tracks on it, %d on level 2); deepest: rigid %s, multibody %s\n", level, secs,
              tracks, std::max(1, tracks / 4), whole.rigidPenAt.c_str(), whole.mbPenAt.c_str());
  std::printf("throws (least of three swipes; rigid / multibody):");
  for (int d = 0; d < 2; ++d)
    for (int s = 0; s < 3; ++s)
      std::printf(" %.0f/%.1f@%.0f %.2f/%.2f", drags[d].spring, drags[d].damping, speeds[s], rigidThrow[d][s],
                  mbThrow[d][s]);
  std::printf("\n");
  const bool pass = whole.mbGap <= kGapGoal && whole.mbPen <= kPenetrationGoal && mbThrow[1][2] >= kThrowGoal;
  std::printf(
      "mb_gap_cm=%.2f mb_penetration_cm=%.2f rigid_gap_cm=%.2f rigid_penetration_cm=%.2f "
      "mb_throw=%.2f/%.2f/%.2f mb_throw_stiff=%.2f/%.2f/%.2f rigid_throw=%.2f/%.2f/%.2f "
      "rigid_throw_stiff=%.2f/%.2f/%.2f game_ms1=%.3f mb_ms1=%.3f game_ms2=%.3f mb_ms2=%.3f %s\n",
      100 * whole.mbGap, 100 * whole.mbPen, 100 * whole.rigidGap, 100 * whole.rigidPen, mbThrow[0][0], mbThrow[0][1],
      mbThrow[0][2], mbThrow[1][0], mbThrow[1][1], mbThrow[1][2], rigidThrow[0][0], rigidThrow[0][1], rigidThrow[0][2],
      rigidThrow[1][0], rigidThrow[1][1], rigidThrow[1][2], perStep(one.gameSeconds, one.steps),
      perStep(one.mbSeconds, one.steps), perStep(two.gameSeconds, two.steps), perStep(two.mbSeconds, two.steps),
      pass ? "pass" : "FAIL");
  return pass ? 0 : 1;
}

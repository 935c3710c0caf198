#include "bench/figure_runs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/level_play.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/puppet/puppet.h"
#include "ragdoll/head_collision_break.h"

namespace bench {
namespace {

constexpr float kGapGoal = 0.01f, kPenetrationGoal = 0.02f, kRestGoal = 2.0f;
constexpr float kRestSpeed = 0.1f;
// A hold counts as in a force field when something outside the figure (a tornado, a
// blower, a magnet) pushed one of its limbs during the hold by enough to set it moving
// at the rest speed, or turning at 1 rad/s (a 0.2 m limb's end at the rest speed),
// had nothing held it (Rigidbody::pushedSpeed, pushedSpin).
constexpr float kFieldSpin = 1.0f;
constexpr float kHold = 2.5f;
constexpr float kPush = 10000;  // x mass, for one step

struct Result {
  int level = 0;
  float gap = 0, penetration = 0, brokenPenetration = 0;
  float rest = -1;  // seconds to rest after the finger stopped; -1: no hold
  bool inField = false;  // a hazard kept pushing the held figure (it cannot rest)
  std::string gapAt, penetrationAt;
  bool broken = false;
};

class Run {
 public:
  Run(LevelPlay& play, std::mt19937& rng) : play_(play), rng_(rng) {}

  float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
  bool chance(float p) { return uniform(0, 1) < p; }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  rf::vec2 anywhere() { return {uniform(0.06f, 0.94f), uniform(0.05f, 0.93f)}; }

  rf::Rigidbody* randomLimb() {
    rf::Puppet* p = play_.figure(pick(play_.figureCount()));
    return p ? p->muscle(pick(p->muscleCount())).body.get() : nullptr;
  }
  rf::vec2 onLimb(float jitter) {
    rf::Rigidbody* rb = randomLimb();
    const rf::vec2 s = rb ? play_.toScreen(rb->position()) : rf::vec2(0.5f);
    return glm::clamp(s + rf::vec2(uniform(-jitter, jitter), uniform(-jitter, jitter)), rf::vec2(0.02f),
                      rf::vec2(0.98f));
  }

  // The fastest limb of a figure in the last step (as the FigureProbe reads it), and
  // the outside pushes each of its limbs has had so far (a gone body reads 0).
  static float fastest(const rf::Puppet& p) {
    float v = 0;
    for (int m = 0; m < p.muscleCount(); ++m)
      if (const rf::Rigidbody* rb = p.muscle(m).body.get(); rb && rb->handle() && rb->gameObject()->activeInHierarchy())
        v = std::max(v, glm::length(rb->velocity()));
    return v;
  }
  static void pushes(const rf::Puppet& p, std::vector<rf::vec2>& out) {
    out.clear();
    for (int m = 0; m < p.muscleCount(); ++m) {
      const rf::Rigidbody* rb = p.muscle(m).body.get();
      out.push_back(rb ? rf::vec2(rb->pushedSpeed(), rb->pushedSpin()) : rf::vec2(0));
    }
  }

  // Holds the finger still and returns the seconds until the figures it held stay
  // slower than kRestSpeed (kHold + a frame when they never do), or -1 when the finger
  // held no figure (pressed beside it, out of the line's reach): a figure standing or
  // getting up on its own, or the other figure of a two-figure level, is not a held
  // one. inField: a hazard pushed a held figure's limb during the hold.
  float hold(bool& inField) {
    const int n = play_.figureCount();
    std::vector<float> last(size_t(n), 0.0f);
    std::vector<char> held(size_t(n), 0);
    auto before = std::vector<std::vector<rf::vec2>>(size_t(n)), after = before;
    for (int i = 0; i < n; ++i)
      if (const rf::Puppet* p = play_.figure(i)) pushes(*p, before[size_t(i)]);
    for (int f = 1; f <= int(std::lround(kHold / kFrame)); ++f) {
      play_.frame();
      for (int i = 0; i < n; ++i)
        if (const rf::Puppet* p = play_.figure(i)) {
          if (fastest(*p) >= kRestSpeed) last[size_t(i)] = float(f) * kFrame;
          held[size_t(i)] = held[size_t(i)] || p->steadied;
        }
    }
    float rest = -1;
    inField = false;
    for (int i = 0; i < n; ++i) {
      const rf::Puppet* p = play_.figure(i);
      if (!p || !held[size_t(i)]) continue;
      rest = std::max(rest, last[size_t(i)]);
      pushes(*p, after[size_t(i)]);
      const auto& b = before[size_t(i)];
      const auto& a = after[size_t(i)];
      for (size_t m = 0; m < std::min(a.size(), b.size()); ++m)
        inField = inField || a[m].x - b[m].x >= kRestSpeed || a[m].y - b[m].y >= kFieldSpin;
    }
    if (rest < 0) return -1;
    return rest >= kHold - kFrame ? kHold + kFrame : rest;
  }

  void hazardHit() {
    rf::Rigidbody* rb = randomLimb();
    if (!rb) return;
    if (auto* h = rb->gameObject()->getComponent<headCollisionBreak>()) h->explode();
    const rf::vec3 dir = glm::normalize(rf::vec3(uniform(-1, 1), uniform(-0.6f, 1), uniform(-0.5f, 0.5f)));
    rb->addForce(dir * kPush * rb->mass(), rf::ForceMode::Force);
  }

  Result fling(int level) {
    Result r;
    r.level = level;
    play_.frames(0.5f);
    play_.press(onLimb(0.0f));
    for (int s = 0, n = 1 + pick(3); s < n; ++s) {
      play_.stroke(anywhere(), uniform(2, kFingerSpeed));
      if (s + 1 < n) play_.frames(uniform(0, 0.3f));
    }
    if (chance(0.3f)) {
      const float rest = hold(r.inField);
      if (!play_.anyBroken()) r.rest = rest;
      play_.release();
    } else {
      play_.release();  // in mid-stroke: the finger still moved last frame
      play_.frames(uniform(0.05f, 0.4f));
      if (chance(0.5f)) hazardHit();
    }
    play_.frames(2.5f);
    return r;
  }

  Result track(int level) {
    Result r;
    r.level = level;
    play_.frames(0.5f);
    for (int t = 0, touches = 1 + pick(3); t < touches; ++t) {
      play_.press(chance(0.75f) ? onLimb(0.04f) : anywhere());
      for (int s = 0, n = 1 + pick(4); s < n; ++s) {
        play_.stroke(anywhere(), uniform(0.3f, kFingerSpeed));
        if (chance(0.5f)) play_.frames(uniform(0, 0.5f));
      }
      if (t + 1 == touches && chance(0.3f)) {
        const float rest = hold(r.inField);
        if (!play_.anyBroken()) r.rest = rest;
      }
      play_.release();
      play_.frames(uniform(0.2f, 1.5f));
    }
    play_.frames(1.0f);
    return r;
  }

 private:
  LevelPlay& play_;
  std::mt19937& rng_;
};

}  // namespace

int runFigureRuns(int argc, char** argv, RunOptions o, const char* name) {
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs") o.runs = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--seed") o.seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  rf::log::setLevel("error");
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // as headless runs do
  registerAll();

  int over = 0, held = 0, inField = 0, broken = 0;
  Result worst;
  float worstRest = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < o.runs; ++k) {
    const unsigned seed = o.seed + unsigned(k);
    const int level = 1 + int((seed - 1) % kLevelCount);
    std::mt19937 rng(seed);
    LevelPlay play;
    if (!play.open(level)) return 2;
    Run run(play, rng);
    Result r = o.flings ? run.fling(level) : run.track(level);
    r.gap = play.probe().widestGap();
    r.gapAt = play.probe().widestGapAt();
    r.penetration = play.probe().deepestPenetration();
    r.penetrationAt = play.probe().deepestAt();
    r.brokenPenetration = play.probe().brokenPenetration();
    r.broken = play.anyBroken();
    broken += r.broken;
    // A figure a hazard keeps pushing is meant to move: its rest is reported apart.
    const bool field = r.rest >= 0 && r.inField;
    if (r.rest >= 0) ++held;
    if (field) ++inField;
    else if (r.rest >= 0) worstRest = std::max(worstRest, r.rest);
    const bool bad = r.gap > kGapGoal || r.penetration > kPenetrationGoal || (!field && r.rest > kRestGoal);
    over += bad;
    if (bad || (field && r.rest > kRestGoal))
      std::printf("run %d (seed %u, level%03d): gap %.1f cm at %s, penetration %.1f cm at %s, rest %.2f s%s\n",
                  k, seed, level, 100 * r.gap, r.gapAt.c_str(), 100 * r.penetration, r.penetrationAt.c_str(),
                  r.rest, field ? " (in a force field, not judged)" : "");
    if (r.gap > worst.gap) worst.gap = r.gap, worst.gapAt = r.gapAt, worst.level = level;
    if (r.penetration > worst.penetration)
      worst.penetration = r.penetration, worst.penetrationAt = r.penetrationAt;
    worst.brokenPenetration = std::max(worst.brokenPenetration, r.brokenPenetration);
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf(
      "%s: %d runs in %.1f s (%d broke a figure, %d held still, %d of them in a hazard's force field); widest "
      "joint gap %.2f cm (%s), deepest penetration %.2f cm (%s; pieces of broken figures %.2f cm), slowest "
      "rest %.2f s out of force fields; goals gap <= %.0f cm, penetration <= %.0f cm, rest <= %.0f s\n",
      name, o.runs, secs, broken, held, inField, 100 * worst.gap, worst.gapAt.c_str(), 100 * worst.penetration,
      worst.penetrationAt.c_str(), 100 * worst.brokenPenetration, worstRest, 100 * kGapGoal,
      100 * kPenetrationGoal, kRestGoal);
  std::printf("gap_cm=%.2f penetration_cm=%.2f rest_s=%.2f rest_in_field=%d over=%d\n", 100 * worst.gap,
              100 * worst.penetration, worstRest, inField, over);
  return over == 0 ? 0 : 1;
}

}  // namespace bench

// A held figure comes to rest (no limb faster than 0.1 m/s) within 2 s of the finger
// holding still: a limb touched in a real level, the finger carried to a point at a
// finger's speed and kept there for 2.5 s, as the fling and tracks benches hold it.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "e2e/level_fixture.h"
#include "engine/puppet/figure_probe.h"
#include "engine/render/camera.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f, kHold = 2.5f, kRestSpeed = 0.1f, kRestGoal = 2.0f;

struct Hold {
  int level;
  const char* limb;
  rf::vec2 to;
};
void PrintTo(const Hold& h, std::ostream* os) { *os << "level " << h.level << ", " << h.limb; }

class HeldRest : public e2e::LevelRun, public ::testing::TestWithParam<Hold> {
 protected:
  // After the figure has stood for 0.5 s, touches `limb` of the first figure, carries
  // the finger to `to` (normalised screen point) at 3 screen heights per second and
  // holds it there; returns the seconds until the figure stays slower than kRestSpeed.
  float restAfter(int level, const std::string& limb, rf::vec2 to) {
    rf::FigureProbe& probe = engine.system<rf::FigureProbe>();
    open(level);
    probe.watchAll();
    for (int f = 0; f < 30; ++f) engine.frame();
    rf::Puppet* figure = puppets.front();
    const int m = figure->muscleIndex(limb);
    EXPECT_GE(m, 0) << limb;
    if (m < 0) return kHold;
    const rf::vec3 s = rf::Camera::main()->worldToScreenPoint(figure->muscle(m).body->position());
    rf::vec2 p(s.x / float(rf::Screen::width()), s.y / float(rf::Screen::height()));
    const float aspect = float(rf::Screen::width()) / float(rf::Screen::height());
    std::string track = "- { t: 0, down: [" + std::to_string(p.x) + ", " + std::to_string(p.y) + "] }\n";
    int frames = 0;
    for (const float step = 3 * kFrame; glm::length((to - p) * rf::vec2(aspect, 1)) > 1e-5f;) {
      const rf::vec2 d = (to - p) * rf::vec2(aspect, 1);
      p = glm::length(d) <= step ? to : p + (to - p) * (step / glm::length(d));
      ++frames;
      track += "- { t: " + std::to_string(frames * kFrame) + ", move: [" + std::to_string(p.x) + ", " +
               std::to_string(p.y) + "] }\n";
    }
    play(sceneName(level), track);
    for (int f = 0; f <= frames; ++f) engine.frame();
    float last = 0;
    bool steadied = false;
    for (int f = 1; f <= int(std::lround(kHold / kFrame)); ++f) {
      engine.frame();
      if (probe.lastLimbSpeed() >= kRestSpeed) last = float(f) * kFrame;
      steadied = steadied || figure->steadied;
    }
    EXPECT_TRUE(steadied) << "the finger held the figure";
    EXPECT_FALSE(anyBroken());
    std::printf("%s, %s to (%.2f, %.2f): at rest after %.2f s\n", sceneName(level).c_str(), limb.c_str(), to.x, to.y,
                last);
    return last;
  }
};

TEST_P(HeldRest, ComesToRestWithin2s) {
  const Hold& h = GetParam();
  EXPECT_LE(restAfter(h.level, h.limb, h.to), kRestGoal);
}

std::string holdName(const ::testing::TestParamInfo<Hold>& info) {
  std::string name = e2e::LevelRun::sceneName(info.param.level) + "_";
  for (const char* c = info.param.limb; *c; ++c) name += *c == '.' ? '_' : *c;
  return name;
}

// The finger carried out of the figure's reach (under the floor, beyond the top wall):
// the full stretch of the spring pressed the figure into the floor or the wall with a
// kilonewton and more, and its limbs jittered in the contacts at 0.1-0.25 m/s for the
// whole hold. While steadied the pull is held to a few times the figure's weight.
INSTANTIATE_TEST_SUITE_P(FingerOutOfReach, HeldRest,
                         ::testing::Values(Hold{9, "hand.l", {0.9f, 0.05f}}, Hold{9, "pelvis", {0.8f, 0.95f}}),
                         holdName);

// Calm (no limb faster than 0.5 m/s), the drag alone left a held figure creeping at
// 0.1 m/s and more under a steady push (an arm hanging from a hand held at the top
// wall, a figure held by the pelvis on the floor, each a hand moving on for the whole
// hold). The calm brake holds every limb where it is.
INSTANTIATE_TEST_SUITE_P(CalmCreep, HeldRest,
                         ::testing::Values(Hold{12, "hand.l", {0.8f, 0.95f}}, Hold{17, "pelvis", {0.9f, 0.05f}}),
                         holdName);

}  // namespace

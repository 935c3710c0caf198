/*
 * Plays a level with random flings until it is won or the allowed tries run out, and condenses
 * many such results into one line. playLevel runs playTry once per attempt; playTry opens a new
 * LevelSession and asks planTry for one press and fling per figure. The random generator is
 * rebuilt for each try, so its draws depend on the seed, scene and attempt alone. Within a try the
 * order of draws matters: adding or moving one changes those after it.
 */
#include "tools/naive_player.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/level_session.h"

namespace tools {

// The scene sits in the upper 32 bits and the attempt in the lower, so under one seed two
// different non-negative pairs start from different states.
TryRandom::TryRandom(uint64_t seed, int scene, int attempt)
    : state_((seed * 0x9E3779B97F4A7C15ull) ^ (uint64_t(scene) << 32) ^ uint64_t(attempt)) {}

uint64_t TryRandom::next() {  // splitmix64
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 24 bits because a float holds a 24-bit integer exactly; the fraction runs from 0
// to 1 - 2^-24.
float TryRandom::uniform(float lo, float hi) { return lo + (hi - lo) * float(next() >> 40) / float(1 << 24); }

int TryRandom::below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }

TryPlan planTry(TryRandom& rng, const std::vector<rf::vec2>& grabs, float aspect) {
  TryPlan t;
  // With nothing to grab, the press goes near the screen centre and no draw is spent on the
  // choice.
  const rf::vec2 grab = grabs.empty() ? rf::vec2(0.5f) : grabs[size_t(rng.below(int(grabs.size())))];
  // Within a fingertip of the thing: up to 3% of the screen height.
  const float r = 0.03f * std::sqrt(rng.uniform(0, 1)), a = rng.uniform(0, 6.2831853f);
  // The square root in r spreads presses evenly over the disc instead of crowding them at its
  // middle. Dividing x by the aspect keeps the disc round on screen: at aspect 0.5, 0.03 of the
  // height is 0.06 of the width.
  t.press = grab + rf::vec2(r * std::cos(a) / aspect, r * std::sin(a));
  t.press = glm::clamp(t.press, rf::vec2(0.01f), rf::vec2(0.99f));
  const float d = rng.uniform(0, 6.2831853f);
  t.dir = {std::cos(d), std::sin(d)};
  t.speed = rng.uniform(0.5f, kNaiveFingerSpeed);
  t.seconds = rng.uniform(0.08f, 0.4f);
  return t;
}

namespace {

// One try from a fresh load; true when the level was won within the try's time. The try
// holds one fling per figure, each with its own few seconds, aimed at a figure that is
// still whole: a two-figure level needs both broken within the one try.
bool playTry(int index, int scene, int attempt, uint64_t seed, std::string& by, std::string& error, bool& failed) {
  LevelSession s;
  failed = !s.open(index, error);
  if (failed) return false;
  const float aspect = float(LevelSession::kWidth) / LevelSession::kHeight;
  TryRandom rng(seed, scene, attempt);
  const int perFling = int(std::lround(kNaiveTrySeconds / LevelSession::kFrame));
  const int flings = std::max(1, s.figureCount());
  int frames = 0;
  // Counts the frame just run; true once the level is won.
  auto step = [&] {
    ++frames;
    if (!s.won()) return false;
    by = s.wonBy();
    return true;
  };
  for (int k = 0; k < flings; ++k) {
    const float wait = rng.uniform(0.1f, 0.6f);
    for (int f = 0, n = int(std::lround(wait / LevelSession::kFrame)); f < n; ++f) {
      s.frame();
      if (step()) return true;
    }
    // Asked again for each fling, after the wait, because things have moved since the last one.
    const TryPlan t = planTry(rng, s.grabPoints(), aspect);
    s.press(t.press);
    if (step()) return true;
    const rf::vec2 v = rf::vec2(t.dir.x / aspect, t.dir.y) * (t.speed * LevelSession::kFrame);
    for (int f = 0, n = std::max(1, int(std::lround(t.seconds / LevelSession::kFrame))); f < n; ++f) {
      // A finger stays on the glass.
      s.moveTo(glm::clamp(s.finger() + v, rf::vec2(0), rf::vec2(1)));
      if (step()) return true;
    }
    s.release();
    if (step()) return true;
    // The limit counts from the start of the try, so waiting and dragging use up part of each
    // share: a 0.5 s wait and a 0.3 s drag leave about 2.2 of the 3 seconds.
    while (frames < perFling * (k + 1)) {
      s.frame();
      if (step()) return true;
    }
  }
  return false;
}

}  // namespace

int playLevel(int index, int scene, int maxTries, uint64_t seed, std::string& by, std::string& error) {
  for (int attempt = 1; attempt <= maxTries; ++attempt) {
    bool failed = false;
    if (playTry(index, scene, attempt, seed, by, error, failed)) return attempt;
    // playTry returns false both for an unwon try and for a level that did not open; only the
    // second ends the loop early.
    if (failed) return -1;
  }
  return 0;
}

std::string summaryLine(const std::vector<int>& tries, int maxTries) {
  auto value = [&](int t) { return t > 0 ? t : maxTries + 1; };
  auto shown = [&](int v) { return v > maxTries ? ">" + std::to_string(maxTries) : std::to_string(v); };
  std::ostringstream out;
  const size_t n = tries.size();
  int firstMax = 0;
  for (size_t i = 0; i < std::min<size_t>(10, n); ++i) firstMax = std::max(firstMax, value(tries[i]));
  std::vector<int> last;
  for (size_t i = n > 20 ? n - 20 : 0; i < n; ++i) last.push_back(value(tries[i]));
  std::sort(last.begin(), last.end());
  std::string median = "-";
  if (!last.empty()) {
    const size_t m = last.size();
    const double med = m % 2 ? last[m / 2] : (last[m / 2 - 1] + last[m / 2]) / 2.0;
    std::ostringstream ms;
    // An even count averages the middle two, so with 30 tries allowed the values 30 and 31 give
    // 30.5, shown as >30.
    if (med > maxTries)
      ms << ">" << maxTries;
    else
      ms << med;
    median = ms.str();
  }
  const long notWon = std::count(tries.begin(), tries.end(), 0);
  out << "levels=" << n << " first10_max=" << (n ? shown(firstMax) : "-") << " last20_median=" << median
      << " not_won=" << notWon;
  return out.str();
}

}  // namespace tools

#pragma once
// A naive player that measures how hard a level is: each try reloads the level, waits a
// moment, presses near a random thing the level lets it drag (a limb, or a spike bar or
// soft body when the level's drag controller pulls those), drags the finger one way at a
// random human speed for a short while, lets go and watches for a few seconds. A level of two figures gets
// a second fling in the same try, at a figure still whole. The tries it needs, over many
// levels, give the difficulty curve.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace tools {

// Fastest finger: screen heights per second.
inline constexpr float kNaiveFingerSpeed = 8.0f;
// Game time one fling lasts; a try holds one fling per figure.
inline constexpr float kNaiveTrySeconds = 3.0f;

// A small counter-based generator: the same numbers on every platform and library.
class TryRandom {
 public:
  TryRandom(uint64_t seed, int scene, int attempt);
  float uniform(float lo, float hi);  // [lo, hi)
  int below(int n);                   // 0..n-1

 private:
  uint64_t next();
  uint64_t state_;
};

struct TryPlan {
  rf::vec2 press{0};  // normalised screen point
  rf::vec2 dir{0};    // unit, in screen heights (x scaled by the aspect)
  float speed = 0;    // screen heights per second
  float seconds = 0;  // how long the finger moves
};

// The try's press and fling. `grabs`: screen points of what can be dragged at the
// moment of the press (LevelSession::grabPoints).
TryPlan planTry(TryRandom& rng, const std::vector<rf::vec2>& grabs, float aspect);

// Tries (1..maxTries) needed to win the level at play index `index`, with what broke the
// figure in `by`; 0 when not won; -1 with `error` when the level cannot be played.
int playLevel(int index, int scene, int maxTries, uint64_t seed, std::string& by, std::string& error);

// One line: first10_max, last20_median and not_won over results in play order
// (0 = not won, counted as maxTries + 1 in the figures).
std::string summaryLine(const std::vector<int>& tries, int maxTries);

}  // namespace tools

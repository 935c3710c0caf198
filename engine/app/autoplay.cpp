#include "engine/app/autoplay.h"

#include <fmt/format.h>

#include "engine/io/write_behind.h"

namespace rf {

Autoplay::Autoplay(AutoplayHooks hooks, int levels, double giveUpSeconds)
    : hooks_(std::move(hooks)), levels_(levels), giveUp_(giveUpSeconds) {}

void Autoplay::sceneLoaded(const std::string& name, const std::string& solutionYaml, double now) {
  if (!hooks_.isLevelScene || !hooks_.isLevelScene(name)) return;
  if (inLevel_ && !reported_) {
    // Left the level without a win (a reload or a skip).
    hooks_.print(fmt::format("{} not won", level_));
    ++played_;
  }
  if (levels_ >= 0 && played_ >= levels_) {
    over_ = true;  // the game has moved past the last level: its progress is stored
    return;
  }
  level_ = name;
  levelStart_ = now;
  inLevel_ = true;
  reported_ = false;
  if (!solutionYaml.empty() && hooks_.playTrack) hooks_.playTrack(solutionYaml, name);
}

void Autoplay::sceneFailed(const std::string& name, const std::string& error) {
  if (over_ || !hooks_.isLevelScene || !hooks_.isLevelScene(name)) return;
  std::string oneLine = error;
  for (size_t at = oneLine.find('\n'); at != std::string::npos; at = oneLine.find('\n', at))
    oneLine.replace(at, 1, "; ");
  hooks_.print(fmt::format("{} not loaded: {}", name, oneLine));
  ++played_;
  if (levels_ >= 0 && played_ >= levels_) over_ = true;
}

bool Autoplay::frame(double now) {
  if (inLevel_ && !reported_) {
    if (hooks_.levelWon && hooks_.levelWon()) {
      const std::string by = hooks_.wonBy ? hooks_.wonBy() : std::string();
      // What the win stored is in the file before the win is told (a run may be killed
      // as soon as it says so); the wait is for the writer thread, not work of this one.
      WriteBehind::drain();
      hooks_.print(fmt::format("{} won {:.2f} s{}{}", level_, now - levelStart_, by.empty() ? "" : " by ", by));
      reported_ = true;
      reportedAt_ = now;
      ++played_;
      ++won_;
    } else if (now - levelStart_ > giveUp_) {
      hooks_.print(fmt::format("{} not won", level_));
      reported_ = true;
      reportedAt_ = now;
      ++played_;
      if (!(levels_ >= 0 && played_ >= levels_) && hooks_.skipLevel) hooks_.skipLevel();
    }
  }
  // Over once the game has moved on from the last level, or it never does.
  bool last = levels_ >= 0 && played_ >= levels_;
  return over_ || (last && now - reportedAt_ > kMoveOnSeconds);
}

int Autoplay::finish() {
  hooks_.print(fmt::format("won {} of {} levels", won_, played_));
  return won_ == played_ && played_ > 0 ? 0 : 1;
}

}  // namespace rf

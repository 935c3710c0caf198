#pragma once
// Autoplay: plays each level by the pointer track stored in its scene ("solution"),
// prints one line per level ("level007 won 3.42 s by saw" / "level007 not won" /
// "level007 not loaded: <error>") and a last line "won K of N levels". A level that
// cannot be loaded counts as played and not won, so the run fails.
#include <functional>
#include <string>

namespace rf {

struct AutoplayHooks {
  std::function<bool(const std::string& scene)> isLevelScene;
  std::function<bool()> levelWon;
  std::function<std::string()> wonBy;  // what broke the figure; "" leaves the line bare
  std::function<void()> skipLevel;
  std::function<void(const std::string& trackYaml, const std::string& sceneName)> playTrack;
  std::function<void(const std::string& line)> print;
};

class Autoplay {
 public:
  Autoplay(AutoplayHooks hooks, int levels, double giveUpSeconds = 25.0);

  void sceneLoaded(const std::string& name, const std::string& solutionYaml, double now);
  // A level scene was refused; the game goes on to another one.
  void sceneFailed(const std::string& name, const std::string& error);
  // Called once per frame; returns true when the run is over.
  bool frame(double now);
  // Prints the summary line; the run's exit code (0 only when every level was won).
  int finish();
  static constexpr double kMoveOnSeconds = 12.0;
  int played() const { return played_; }
  // The run has moved past its last level (the scene that just loaded is not played).
  bool over() const { return over_; }
  int won() const { return won_; }

 private:
  AutoplayHooks hooks_;
  int levels_;
  double giveUp_;
  std::string level_;
  double levelStart_ = 0;
  bool inLevel_ = false;
  bool reported_ = false;
  double reportedAt_ = 0;
  bool over_ = false;
  int played_ = 0;
  int won_ = 0;
};

}  // namespace rf

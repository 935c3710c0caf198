#pragma once
// The command line shared by `ragfling` (and, in part, the tools).
#include <cstdint>
#include <optional>
#include <string>

namespace rf {

struct RunOptions {
  bool headless = false;
  std::string dataDir;    // empty: the default data folder
  std::string assetsDir;  // empty: the default asset root
  double seconds = -1;    // stop after this much game-loop time; < 0 = run on
  long frames = -1;       // stop after this many frames; < 0 = run on
  long fixedSteps = -1;   // stop after the frame that ran this many fixed steps; < 0 = run on
  uint64_t seed = 1;
  std::string inputFile;  // scripted pointer track
  bool autoplay = false;
  int levels = -1;  // with autoplay: how many levels; < 0 = all
  std::string screenshotDir;
  bool stateHash = false;  // print a hash of the simulated state per level and per run
  int width = 540, height = 960;
  bool offline = false;
  std::string logLevel = "info";
  std::string scene;  // start in this scene instead of build index 0
};

// Window and picture sizes a run accepts, per side in pixels.
inline constexpr int kMinWindowSide = 32;
inline constexpr int kMaxWindowSide = 8192;
// "WxH" with both sides in range; false with a plain message otherwise.
bool parseWindowSize(const std::string& text, int& width, int& height, std::string& error);

// Parses argv. Returns an exit code when the program should stop at once (--help: 0,
// bad input: 2, with the message printed), or nullopt to run.
std::optional<int> parseCommandLine(int argc, char** argv, RunOptions& out);

}  // namespace rf

#include "engine/app/options.h"

#include <CLI/CLI.hpp>

#include <regex>

namespace rf {
namespace {

// Plain messages instead of CLI11's "not in range 0 to 1.8e308".
CLI::Validator atLeast(double low, const char* what, const char* shortName) {
  return CLI::Validator(
      [low, what](std::string& text) -> std::string {
        try {
          size_t used = 0;
          const double v = std::stod(text, &used);
          if (used == text.size() && v >= low) return {};
        } catch (const std::exception&) {
        }
        return "expects " + std::string(what) + ", got '" + text + "'";
      },
      shortName);
}

}  // namespace

std::optional<int> parseCommandLine(int argc, char** argv, RunOptions& o) {
  CLI::App app{"ragfling: grab a body part, fling the figure, break it."};
  app.add_flag("--headless", o.headless, "run without a window on the virtual clock (1/60 s per frame)");
  app.add_option("--data-dir", o.dataDir, "folder for stored settings and event databases");
  app.add_option("--assets", o.assetsDir, "asset folder (scenes, prefabs, animators)");
  app.add_option("--seconds", o.seconds, "stop after this much game-loop time")
      ->check(atLeast(0, "a number of seconds >= 0", "NONNEGATIVE"));
  app.add_option("--frames", o.frames, "stop after this many frames")
      ->check(atLeast(0, "a count >= 0", "NONNEGATIVE"));
  app.add_option("--seed", o.seed, "seed of the random numbers");
  app.add_option("--input", o.inputFile, "scripted pointer track (YAML, like a scene's solution)")
      ->check(CLI::ExistingFile);
  app.add_flag("--autoplay", o.autoplay, "play each level by the solution stored in its scene");
  app.add_option("--levels", o.levels, "with --autoplay: how many levels to play (default: each level once)")
      ->check(atLeast(1, "a count >= 1", "POSITIVE"));
  app.add_option("--screenshot-dir", o.screenshotDir, "write a PNG per level start and per win");
  std::string window;
  app.add_option("--window", window, "window size WxH (default 540x960)");
  app.add_flag("--offline", o.offline, "act as if the device had no network");
  app.add_option("--scene", o.scene,
                 "start in this scene (a name under assets/scenes) instead of the splash");
  app.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
  try {
    app.parse(argc, argv);
    if (!window.empty()) {
      std::smatch m;
      if (!std::regex_match(window, m, std::regex(R"((\d{2,5})x(\d{2,5}))")))
        throw CLI::ValidationError("--window", "expects WxH, for example 540x960, got '" + window + "'");
      o.width = std::stoi(m[1]);
      o.height = std::stoi(m[2]);
    }
    if (o.levels > 0 && !o.autoplay) throw CLI::ValidationError("--levels", "goes with --autoplay");
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  return std::nullopt;
}

}  // namespace rf

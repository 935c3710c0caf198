/*
 * Turns the command line into a RunOptions. CLI11 fills the fields through references and runs the
 * validators on the raw text, and two checks that it cannot express by itself follow the parse.
 * Those throw CLI11's own error type, so every refusal leaves through one handler, which prints
 * the message and picks the exit code.
 */
#include "engine/app/options.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <filesystem>
#include <regex>

namespace rf {
namespace {

// Plain messages instead of CLI11's "not in range 0 to 1.8e308".
CLI::Validator atLeast(double low, const char* what, const char* shortName) {
  return CLI::Validator(
      [low, what](std::string& text) -> std::string {
        // stod throws when the text holds no number or one out of range, and both cases fall
        // through to the message. It also stops quietly at trailing text: for "5x" it reads 5 with
        // used = 1 of 2, so the length test is what refuses it. NaN fails the comparison.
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

// A folder that exists or can be made: refused when the path, or the nearest part of it
// that exists, is something other than a folder.
CLI::Validator folderOrNew() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        namespace fs = std::filesystem;
        if (text.empty()) return "expects a folder, got ''";
        std::error_code ec;
        // An absolute path lets the walk up the parents end at the root instead of an empty path.
        // If only /tmp exists, /tmp/a/b steps to /tmp/a and then /tmp, which passes; if /tmp/a is
        // a file, the walk stops there and the path is refused.
        fs::path p = fs::absolute(text, ec);
        if (ec) return "expects a folder, got '" + text + "'";
        while (!p.empty() && !fs::exists(fs::symlink_status(p, ec)) && p != p.parent_path()) p = p.parent_path();
        if (fs::exists(p, ec) && !fs::is_directory(p, ec))
          return "expects a folder, but '" + p.string() + "' is a file";
        return {};
      },
      "DIR");
}

}  // namespace

bool parseWindowSize(const std::string& text, int& width, int& height, std::string& error) {
  std::smatch m;
  // The whole text must match, so spaces or signs are refused. Nine digits at most keep stol from
  // overflowing even a 32-bit long.
  if (std::regex_match(text, m, std::regex(R"((\d{1,9})x(\d{1,9}))"))) {
    const long w = std::stol(m[1]), h = std::stol(m[2]);
    // "16x960" has the right form but fails here, as 16 is below the minimum of 32. The outputs
    // are written only once both sides pass, so a failure leaves the caller's size alone.
    if (w >= kMinWindowSide && w <= kMaxWindowSide && h >= kMinWindowSide && h <= kMaxWindowSide) {
      width = static_cast<int>(w);
      height = static_cast<int>(h);
      return true;
    }
  }
  error = fmt::format("expects WxH with each side {}..{} pixels, for example 540x960, got '{}'", kMinWindowSide,
                      kMaxWindowSide, text);
  return false;
}

// Options not given keep the defaults already in o. When an exit code is returned, o may be partly
// filled.
std::optional<int> parseCommandLine(int argc, char** argv, RunOptions& o) {
  CLI::App app{"ragfling: grab a body part, fling the figure, break it."};
  app.add_flag("--headless", o.headless, "run without a window on the virtual clock (1/60 s per frame)");
  app.add_option("--data-dir", o.dataDir, "folder for stored settings and event databases")
      ->check(folderOrNew());
  app.add_option("--assets", o.assetsDir, "asset folder (scenes, prefabs, animators)");
  app.add_option("--seconds", o.seconds, "stop after this much game-loop time")
      ->check(atLeast(0, "a number of seconds >= 0", "NONNEGATIVE"));
  app.add_option("--frames", o.frames, "stop after this many frames")
      ->check(atLeast(0, "a count >= 0", "NONNEGATIVE"));
  app.add_option("--fixed-steps", o.fixedSteps,
                 "stop after the frame that runs this many fixed (physics) steps")
      ->check(atLeast(1, "a count >= 1", "POSITIVE"));
  app.add_option("--seed", o.seed, "seed of the random numbers");
  app.add_option("--input", o.inputFile, "scripted pointer track (YAML, like a scene's solution)")
      ->check(CLI::ExistingFile);
  app.add_flag("--autoplay", o.autoplay, "play each level by the solution stored in its scene");
  app.add_option("--levels", o.levels, "with --autoplay: how many levels to play (default: each level once)")
      ->check(atLeast(1, "a count >= 1", "POSITIVE"));
  app.add_flag("--state-hash", o.stateHash,
               "print 'level007 state HEX' as each level ends and 'state HEX' for the run");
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
    // Checked inside the try, since ValidationError is a ParseError and so gets the same printing
    // and exit code as CLI11's own refusals.
    if (!window.empty()) {
      std::string error;
      if (!parseWindowSize(window, o.width, o.height, error)) throw CLI::ValidationError("--window", error);
    }
    // The default of -1 means the option was not given; its validator has already refused 0.
    if (o.levels > 0 && !o.autoplay) throw CLI::ValidationError("--levels", "goes with --autoplay");
  } catch (const CLI::ParseError& e) {
    // exit() prints the help or the error and returns 0 for help; every other CLI11 code becomes
    // 2.
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  return std::nullopt;
}

}  // namespace rf

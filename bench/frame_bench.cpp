// ragfling-bench frame [levelNNN] [--levels N] [--passes P] [--trace]: the CPU cost of
// each game frame as the headless autoplay runs the levels (Gameplay and its interface,
// the level's figure, physics, puppet, animation, interface and sound; the null renderer
// gathers the draw lists). One process plays the levels in a row by their stored
// solutions, the win and the wait for the next level included, so a level's frames run
// from the frame after its load to the frame before the next load. The load frame is
// timed on its own. Each pass (3 unless --passes) plays the same frames in a fresh
// engine; a frame counts at its fastest pass, so the machine's other load does not make
// the worst frame. Prints per level the median, p99 and worst frame (and the win frame),
// the load frame and the heap allocations per played frame (--trace: every frame's cost
// too, and the phases of each level's win and worst frames); then the worst frame
// overall, and last `worst_frame_ms=W`. Exits 1 when a level's worst frame is over
// 1.1 ms or a level is not won, 2 when the game cannot start.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/benches.h"
#include "game/play_order.h"
#include "engine/app/autoplay.h"
#include "engine/app/track_driver.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/profile.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "engine/io/write_behind.h"
#include "engine/render/renderer.h"
#include "game/game_app.h"
#include "game/game_manager.h"

namespace {

constexpr double kGoalMs = 1.1;
constexpr int kAllLevels = 70;
constexpr long kFrameCap = 60L * 60 * 30;  // half an hour of game time: something is stuck

// This thread's CPU time: the machine's other load does not count, as wall time would.
double cpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The engine's profile totals, to tell which phases a frame spent its time in.
constexpr size_t kMaxPhases = 64;
struct Phases {
  const char* name[kMaxPhases] = {};
  double seconds[kMaxPhases] = {};
  size_t n = 0;
};

Phases snapshot() {
  Phases p;
  rf::profile::forEach(
      [](const rf::profile::Entry& e, void* user) {
        auto& q = *static_cast<Phases*>(user);
        if (q.n == kMaxPhases) return;
        q.name[q.n] = e.name;
        q.seconds[q.n++] = e.seconds;
      },
      &p);
  return p;
}

Phases since(const Phases& before, const Phases& after) {
  Phases d = after;
  for (size_t i = 0; i < d.n; ++i)
    for (size_t j = 0; j < before.n; ++j)
      if (before.name[j] == d.name[i]) d.seconds[i] -= before.seconds[j];
  return d;
}

void printPhases(const char* what, const Phases& p) {
  std::printf("  %s:", what);
  for (size_t i = 0; i < p.n; ++i)
    if (p.seconds[i] >= 20e-6) std::printf(" %s %.3f", p.name[i], p.seconds[i] * 1e3);
  std::printf(" (ms)\n");
}

struct Level {
  std::string name;
  std::vector<double> frames;  // ms, played frames in order
  double loadMs = 0;
  double winMs = -1;
  Phases winPhases, worstPhases;
  long allocations = 0;
  bool won = false;
};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// A scene name (level007) plays where the order table puts it; a bare number is a play position.
int parseLevel(const std::string& s) {
  if (s.rfind("level", 0) == 0) return game::playIndexOfScene(game::sceneNumber(s)) + 1;
  return std::atoi(s.c_str());
}

// One pass through the levels in a fresh engine, settings store and renderer, so every
// pass simulates the same frames. 0, or 2 when the game cannot start.
int playPass(int first, int count, bool trace, std::vector<Level>& levels) {
  static int pass = 0;
  levels.clear();
  levels.reserve(size_t(count) + 1);
  std::error_code ec;
  const auto data = std::filesystem::temp_directory_path() /
                    ("ragfling-bench-frame-" + std::to_string(getpid()) + "-" + std::to_string(pass++));
  std::filesystem::create_directories(data, ec);
  auto renderer = rf::makeNullRenderer({540, 960});
  rf::Renderer::setCurrent(renderer.get());
  rf::Screen::setSize(540, 960);
  int rc = 0;
  {
    rf::WriteBehind::setEnabled(true);  // as the app: the stores write on their own thread
    rf::setDataDir(data);               // the analytics queue too, not the player's folder
    rf::Prefs::open(data);
    rf::Prefs::setInt("CurrentLevel", first - 1);
    rf::Prefs::setInt("currentLevelText", first);
    const rf::AppHooks hooks = game::appHooks();
    rf::Engine engine;
    engine.setHeadless(true);
    std::string error;
    rf::RunOptions options;
    options.headless = true;
    options.autoplay = true;  // as autoplay: the rate-us popup is answered, not left over the level
    if (!hooks.setup(engine, options, error)) {
      std::fprintf(stderr, "cannot set the game up: %s\n", error.c_str());
      rc = 2;
    }
    rf::TrackDriver tracks(engine, nullptr, false);
    rf::AutoplayHooks ah;
    ah.isLevelScene = hooks.isLevelScene;
    ah.levelWon = hooks.levelWon;
    ah.skipLevel = hooks.skipLevel;
    ah.playTrack = [&](const std::string& yaml, const std::string& scene) { tracks.playText(yaml, scene); };
    ah.print = [](const std::string&) {};
    rf::Autoplay autoplay(std::move(ah), count);
    bool loadedLevel = false;
    engine.scenes().onLoaded = [&](const std::string& name) {
      rf::Scene* s = engine.scenes().activeScene();
      auto it = s->metadata().find("solution");
      autoplay.sceneLoaded(name, it == s->metadata().end() ? "" : it->second, engine.time().realtimeSinceStartup);
      if (!hooks.isLevelScene(name)) return;
      loadedLevel = true;
      if (levels.size() < size_t(count)) {
        levels.emplace_back().name = name;
        levels.back().frames.reserve(2048);
      }
    };
    engine.scenes().onLoadFailed = [&](const std::string& name, const std::string& err) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), err.c_str());
      autoplay.sceneFailed(name, err);
    };
    if (rc == 0 && !engine.scenes().loadNow("Gameplay")) {
      std::fprintf(stderr, "cannot load the Gameplay scene: %s\n", engine.scenes().lastError().c_str());
      rc = 2;
    }
    for (long f = 0; rc == 0 && f < kFrameCap * count; ++f) {
      loadedLevel = false;
      const size_t before = levels.size();
      const long allocs = bench::allocations();
      bench::countAllocations(true);
      const Phases p0 = trace ? snapshot() : Phases{};
      const double t0 = cpuMs();
      engine.frame();
      const double ms = cpuMs() - t0;
      bench::countAllocations(false);
      if (loadedLevel) {
        if (levels.size() > before) levels.back().loadMs = ms;  // not the wrap to the first again
      } else if (before > 0) {
        Level& l = levels.back();
        if (trace && (l.frames.empty() || ms > *std::max_element(l.frames.begin(), l.frames.end())))
          l.worstPhases = since(p0, snapshot());
        l.frames.push_back(ms);
        l.allocations += bench::allocations() - allocs;
        if (!l.won && hooks.levelWon()) {
          l.won = true;
          l.winMs = ms;
          if (trace) l.winPhases = since(p0, snapshot());
        }
      }
      // The run ends when the game moves past the last level, or some seconds after its win.
      if (autoplay.frame(engine.time().realtimeSinceStartup)) break;
    }
    rf::Prefs::close();
    rf::WriteBehind::setEnabled(false);
    rf::setDataDir({});
  }
  rf::Renderer::setCurrent(nullptr);
  std::filesystem::remove_all(data, ec);
  GameManager::CameraShake.reset();
  GameManager::changeFOVCam.reset();
  return rc;
}

}  // namespace

int runFrameBench(int argc, char** argv) {
  int first = 1, count = kAllLevels, passes = 3;
  bool trace = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--trace") {
      trace = true;
    } else if (a == "--passes" && i + 1 < argc) {
      passes = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--levels" && i + 1 < argc) {
      count = std::max(1, std::atoi(argv[++i]));
    } else if (a.rfind("--", 0) != 0) {
      first = parseLevel(a);
      count = 1;
      if (first < 1 || first > kAllLevels) {
        std::fprintf(stderr, "frame: no level '%s' (level001..level%03d)\n", a.c_str(), kAllLevels);
        return 2;
      }
    }
  }
  rf::log::setLevel("error");
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // as headless runs do

  // A frame's work is the same in every pass; the machine's other load only adds to
  // its time, so each frame counts at its fastest pass.
  std::vector<Level> levels, again;
  if (const int rc = playPass(first, count, trace, levels); rc != 0) return rc;
  bool aligned = true;
  for (int p = 1; p < passes; ++p) {
    if (const int rc = playPass(first, count, false, again); rc != 0) return rc;
    for (size_t i = 0; i < levels.size(); ++i) {
      if (i >= again.size() || again[i].frames.size() != levels[i].frames.size()) {
        aligned = false;
        continue;
      }
      for (size_t f = 0; f < levels[i].frames.size(); ++f)
        levels[i].frames[f] = std::min(levels[i].frames[f], again[i].frames[f]);
      levels[i].loadMs = std::min(levels[i].loadMs, again[i].loadMs);
      if (levels[i].won && again[i].won) levels[i].winMs = std::min(levels[i].winMs, again[i].winMs);
    }
  }
  for (size_t i = 0; i < levels.size(); ++i)
    if (!aligned && (i >= again.size() || again[i].frames.size() != levels[i].frames.size()))
      std::printf("%s: the passes played different frames (%zu, %zu); its first pass is shown\n",
                  levels[i].name.c_str(), levels[i].frames.size(), i < again.size() ? again[i].frames.size() : 0);

  double worst = 0, worstLoad = 0, medianSum = 0;
  long allocs = 0, frames = 0;
  std::string worstName = "-", worstLoadName = "-";
  bool allWon = true;
  for (const Level& l : levels) {
    if (trace)
      for (size_t i = 0; i < l.frames.size(); ++i) std::printf("%s %zu %.3f\n", l.name.c_str(), i, l.frames[i]);
    const double w = l.frames.empty() ? 0 : *std::max_element(l.frames.begin(), l.frames.end());
    const double med = percentile(l.frames, 0.5);
    std::printf(
        "%s: %zu frames, median %.3f ms, p99 %.3f ms, worst %.3f ms, win frame %.3f ms%s; load frame "
        "%.3f ms; %.2f allocations/frame\n",
        l.name.c_str(), l.frames.size(), med, percentile(l.frames, 0.99), w, l.winMs,
        l.won ? "" : " (not won)", l.loadMs, l.frames.empty() ? 0.0 : double(l.allocations) / double(l.frames.size()));
    if (w > worst) worst = w, worstName = l.name;
    if (l.loadMs > worstLoad) worstLoad = l.loadMs, worstLoadName = l.name;
    allWon = allWon && l.won;
    allocs += l.allocations;
    frames += long(l.frames.size());
    medianSum += med;
    if (trace) {
      printPhases("win frame", l.winPhases);
      printPhases("worst frame", l.worstPhases);
    }
  }
  if (int(levels.size()) < count) allWon = false;
  std::printf(
      "%zu levels%s: worst frame %.3f ms (%s, goal %.1f ms), mean of the medians %.3f ms, worst load frame "
      "%.3f ms (%s), %.2f allocations/frame\n",
      levels.size(), allWon ? "" : " (not all won)", worst, worstName.c_str(), kGoalMs,
      levels.empty() ? 0.0 : medianSum / double(levels.size()), worstLoad, worstLoadName.c_str(),
      frames ? double(allocs) / double(frames) : 0.0);
  std::printf("allocs_per_frame=%.2f load_frame_ms=%.3f worst_frame_ms=%.3f\n",
              frames ? double(allocs) / double(frames) : 0.0, worstLoad, worst);
  return allWon && worst <= kGoalMs ? 0 : 1;
}

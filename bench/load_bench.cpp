// ragfling-bench load [--levels N] [--passes P]: what a level load costs, as the game does
// it. The run starts as `ragfling` does, in the first scene of the list (the splash),
// which moves on to Gameplay, whose game manager loads the stored level (the first);
// those frames are paced at 60 Hz as a display shows them, so what the engine prepares
// in the background while the splash is up has the time it has in the game. Then the
// game manager moves on one level at a time (the step a win or a skip takes), each level
// scene replacing the previous one through the scene manager's pending load. Per level:
// the load itself (from the start of the frame that takes it to the scene built and
// woken) and the whole load frame (starts, first fixed steps, update). Times are the main
// thread's CPU time (the machine's other work does not count; wall time is printed
// beside them). Goals: median load <= 5 ms, no load frame over 16.7 ms. Prints a line
// per level and last `load_median_ms=M load_frame_worst_ms=W`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <ctime>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/benches.h"
#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/io/file_error.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "engine/io/scene_list.h"
#include "engine/render/renderer.h"
#include "game/game_manager.h"
#include "game/register_types.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of this thread.
struct CpuClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<CpuClock>;
  static time_point now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(duration(std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec));
  }
};

constexpr double kMedianGoalMs = 5.0;
constexpr double kFrameGoalMs = 1000.0 / 60.0;
constexpr int kLevels = 70;

template <class D>
double ms(D d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Load {
  std::string scene;
  double loadMs = 0;   // CPU
  double frameMs = 0;  // CPU
  double frameWallMs = 0;
};

struct Stamp {
  Clock::time_point wall;
  CpuClock::time_point cpu;
  static Stamp now() { return {Clock::now(), CpuClock::now()}; }
};

bool isLevel(const std::string& scene) { return scene.rfind("level", 0) == 0; }

// Runs frames until a level other than `from` is active (at most `frames`; a load is
// taken the frame after it is asked for), `paced` ones at 60 Hz. False when none came.
bool frameUntilLoaded(rf::Engine& engine, const std::string& from, Stamp& loadedAt, Load& out, int frames = 10,
                      bool paced = false) {
  for (int i = 0; i < frames; ++i) {
    if (paced) std::this_thread::sleep_for(std::chrono::microseconds(16667));
    loadedAt = {};
    const Stamp t0 = Stamp::now();
    engine.frame();
    const Stamp t1 = Stamp::now();
    const std::string now = engine.scenes().activeScene()->name();
    if (now != from && isLevel(now) && loadedAt.wall != Clock::time_point{}) {
      out.scene = now;
      out.loadMs = ms(loadedAt.cpu - t0.cpu);
      out.frameMs = ms(t1.cpu - t0.cpu);
      out.frameWallMs = ms(t1.wall - t0.wall);
      return true;
    }
  }
  return false;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int runLoadBench(int argc, char** argv) {
  int passes = 1, levels = kLevels;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--passes") passes = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--levels") levels = std::clamp(std::atoi(argv[i + 1]), 1, kLevels);
  }
  rf::log::setLevel("error");
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // as headless runs do

  std::error_code ec;
  const auto data =
      std::filesystem::temp_directory_path() / ("ragfling-bench-load-" + std::to_string(getpid()));
  std::filesystem::create_directories(data, ec);
  auto renderer = rf::makeNullRenderer({540, 960});
  rf::Renderer::setCurrent(renderer.get());
  rf::Screen::setSize(540, 960);
  int rc = 0;
  std::vector<Load> loads;
  {
    rf::registerEngineTypes();
    game::registerTypes();
    rf::setDataDir(data);  // the analytics database too: a fresh one, as on a first run
    rf::Prefs::open(data);
    rf::Engine engine;
    engine.setHeadless(true);
    rf::installSystems(engine);
    engine.system<rf::InputSystem>().setLive(false);
    Stamp loadedAt;
    engine.scenes().onLoaded = [&](const std::string&) { loadedAt = Stamp::now(); };
    std::vector<rf::FileError> errors;
    if (!rf::useSceneFiles(engine.scenes(), errors) || engine.scenes().sceneList().empty() ||
        !engine.scenes().loadNow(engine.scenes().sceneList().front())) {
      std::fprintf(stderr, "cannot load the first scene: %s%s\n", rf::formatErrors(errors).c_str(),
                   engine.scenes().lastError().c_str());
      rc = 2;
    }
    // The splash moves on to Gameplay, whose game manager asks for the stored level.
    Load first;
    if (rc == 0 && !frameUntilLoaded(engine, "", loadedAt, first, 600, true)) {
      std::fprintf(stderr, "the first level did not load\n");
      rc = 2;
    }
    if (rc == 0) loads.push_back(first);
    for (int n = 1; rc == 0 && n < levels * passes; ++n) {
      engine.frame();  // a frame in the level before leaving it
      if (!GameManager::instance) {
        std::fprintf(stderr, "no game manager after %s\n", loads.back().scene.c_str());
        rc = 2;
        break;
      }
      const std::string from = engine.scenes().activeScene()->name();
      GameManager::instance->advanceLevel();
      Load l;
      if (!frameUntilLoaded(engine, from, loadedAt, l)) {
        std::fprintf(stderr, "no level loaded after %s\n", from.c_str());
        rc = 2;
        break;
      }
      loads.push_back(l);
    }
    rf::Prefs::close();
  }
  rf::Renderer::setCurrent(nullptr);
  std::filesystem::remove_all(data, ec);
  if (rc != 0) return rc;

  std::vector<double> loadMs;
  double worstFrame = 0;
  std::string worstScene;
  for (const Load& l : loads) {
    std::printf("%s load %.2f ms, load frame %.2f ms (wall %.2f ms)\n", l.scene.c_str(), l.loadMs, l.frameMs,
                l.frameWallMs);
    loadMs.push_back(l.loadMs);
    if (l.frameMs > worstFrame) worstFrame = l.frameMs, worstScene = l.scene;
  }
  const double med = median(loadMs);
  std::printf("%zu loads, CPU time: median %.2f ms (goal <= %.1f), worst load frame %.2f ms in %s (goal <= %.1f)\n",
              loads.size(), med, kMedianGoalMs, worstFrame, worstScene.c_str(), kFrameGoalMs);
  std::printf("load_median_ms=%.2f load_frame_worst_ms=%.2f\n", med, worstFrame);
  return med <= kMedianGoalMs && worstFrame <= kFrameGoalMs ? 0 : 1;
}

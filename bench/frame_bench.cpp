// ragfling-bench frame [--frames N]: the cost of a game frame in level001 as the game
// runs it headless (Gameplay and its interface loaded, the level's figure, physics,
// puppet, animation, interface and sound; the null renderer gathers the draw lists).
// Two phases of N frames each: the level left alone, and the level played by its
// stored solution (touch, drag, fling, break, win). Prints wall time and C++ heap
// allocations per frame for each, and last `idle_allocs_per_frame=A play_allocs_per_frame=B`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "bench/alloc_counter.h"
#include "bench/benches.h"
#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/input/pointer_track.h"
#include "engine/io/file_error.h"
#include "engine/io/prefs.h"
#include "engine/io/scene_list.h"
#include "engine/render/renderer.h"
#include "game/register_types.h"

namespace {

struct Phase {
  double usPerFrame = 0;
  double allocsPerFrame = 0;
};

Phase measure(rf::Engine& engine, int frames) {
  const long before = bench::allocations();
  bench::countAllocations(true);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) engine.frame();
  const auto t1 = std::chrono::steady_clock::now();
  bench::countAllocations(false);
  Phase p;
  p.usPerFrame = std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
  p.allocsPerFrame = double(bench::allocations() - before) / frames;
  return p;
}

}  // namespace

int runFrameBench(int argc, char** argv) {
  int frames = 300;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
  rf::log::setLevel("error");
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // as headless runs do

  std::error_code ec;
  const auto data =
      std::filesystem::temp_directory_path() / ("ragfling-bench-frame-" + std::to_string(getpid()));
  std::filesystem::create_directories(data, ec);
  auto renderer = rf::makeNullRenderer({540, 960});
  rf::Renderer::setCurrent(renderer.get());
  rf::Screen::setSize(540, 960);
  int rc = 0;
  {
    rf::registerEngineTypes();
    game::registerTypes();
    rf::Prefs::open(data);
    rf::Engine engine;
    engine.setHeadless(true);
    rf::installSystems(engine);
    engine.system<rf::InputSystem>().setLive(false);
    std::vector<rf::FileError> errors;
    if (!rf::useSceneFiles(engine.scenes(), errors) || !engine.scenes().loadNow("Gameplay")) {
      std::fprintf(stderr, "cannot load the Gameplay scene: %s\n", rf::formatErrors(errors).c_str());
      rc = 2;
    } else {
      for (int i = 0; i < 120; ++i) engine.frame();  // level001 loaded, figure settled
      const Phase idle = measure(engine, frames);
      const auto& meta = engine.scenes().activeScene()->metadata();
      auto it = meta.find("solution");
      rf::FileError e;
      auto track = it == meta.end() ? std::nullopt : rf::PointerTrack::parse(it->second, "level001", &e);
      if (!track) {
        std::fprintf(stderr, "level001 has no usable solution: %s\n", e.str().c_str());
        rc = 2;
      } else {
        engine.system<rf::InputSystem>().playTrack(std::move(*track));
        const Phase play = measure(engine, frames);
        std::printf(
            "%s: idle %.1f us/frame, %.2f allocations/frame; played %.1f us/frame, %.2f "
            "allocations/frame (%d frames each)\n",
            engine.scenes().activeScene()->name().c_str(), idle.usPerFrame, idle.allocsPerFrame,
            play.usPerFrame, play.allocsPerFrame, frames);
        std::printf("idle_allocs_per_frame=%.2f play_allocs_per_frame=%.2f\n", idle.allocsPerFrame,
                    play.allocsPerFrame);
      }
    }
    rf::Prefs::close();
  }
  rf::Renderer::setCurrent(nullptr);
  std::filesystem::remove_all(data, ec);
  return rc;
}

#include "engine/app/app.h"

#include <SDL.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "engine/app/autoplay.h"
#include "engine/app/frame_pacer.h"
#include "engine/app/stop_signals.h"
#include "engine/app/track_driver.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/io/paths.h"
#include "engine/input/input_system.h"
#include "engine/io/prefs.h"
#include "engine/io/write_behind.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace rf {
namespace {

// SDL_VIDEODRIVER=offscreen set by the caller asks for a window drawn on a software GL
// context with nothing on screen (memory and frame measurements of the windowed game).
bool haveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return (x && *x) || (w && *w) || (driver && std::strcmp(driver, "offscreen") == 0);
}

// The display's refresh rate under the window; 0 when SDL does not know it.
double refreshRate(SDL_Window* window) {
  SDL_DisplayMode mode{};
  if (!window || SDL_GetWindowDisplayMode(window, &mode) != 0) return 0;
  return mode.refresh_rate;
}

struct Screenshots {
  std::filesystem::path dir;
  int count = 0;
  int failed = 0;
  long drawn = 0;  // frames drawn for them (headless)
  long shootAtFrame = -1;
  std::string label;

  // Whether frame `n` is one to save (or, with nothing scheduled, none is).
  bool wants(long n) const { return !dir.empty() && shootAtFrame >= 0 && n >= shootAtFrame; }
  void schedule(long frame, std::string what) {
    shootAtFrame = frame;
    label = std::move(what);
  }
  void frame(long now) {
    if (dir.empty() || shootAtFrame < 0 || now < shootAtFrame) return;
    shootAtFrame = -1;
    auto path = dir / fmt::format("{:03d}-{}.png", ++count, label);
    if (saveScreenshot(path.string()))
      log::info("screenshot: {}", path.string());
    else
      ++failed;
  }
};

}  // namespace

int runApp(int argc, char** argv, const AppHooks& hooks) {
  RunOptions opt;
  if (auto code = parseCommandLine(argc, argv, opt)) return *code;
  log::setLevel(opt.logLevel);
  // Our handlers, not SDL's: SDL turns the signals into quit events, which a headless
  // run never reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  installStopSignals();

  if (!opt.headless && !haveDisplay()) {
    std::cout << "No display found: running headless (--headless --autoplay) instead." << std::endl;
    opt.headless = true;
    opt.autoplay = true;
  }
  if (opt.headless) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }

  if (!opt.dataDir.empty()) setDataDir(opt.dataDir);
  if (!opt.assetsDir.empty()) {
    if (!std::filesystem::is_directory(opt.assetsDir)) {
      std::cerr << "--assets: no such folder: " << opt.assetsDir << std::endl;
      return 2;
    }
    setAssetRoot(opt.assetsDir);
  }
  // The settings' and the analytics' writes go to the writer thread: a win's frame does
  // not wait for SQLite.
  WriteBehind::setEnabled(true);
  Prefs::open(dataDir());
  Random::seed(opt.seed);

  // A window when there is a display; offscreen GL when screenshots are wanted headless.
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  if (!opt.headless || !opt.screenshotDir.empty()) {
    WindowSettings ws;
    ws.size = {opt.width, opt.height};
    ws.hidden = opt.headless;
    ws.vsync = !opt.headless;
    window = Window::create(ws);
    if (window) renderer = makeGlRenderer(*window);
    if (!renderer && !opt.headless) {
      std::cerr << "could not open a window with OpenGL 3.3; try --headless" << std::endl;
      return 1;
    }
  }
  if (!renderer && !opt.screenshotDir.empty()) {
    std::cerr << "--screenshot-dir: no offscreen OpenGL 3.3 renderer for a " << opt.width << "x" << opt.height
              << " window here, so no pictures can be taken" << std::endl;
    return 2;
  }
  if (!renderer) renderer = makeNullRenderer({opt.width, opt.height});
  Renderer::setCurrent(renderer.get());
  glm::ivec2 fb = renderer->framebufferSize();
  Screen::setSize(fb.x, fb.y, renderer->dpi());

  int exitCode = 0;
  {
    Engine engine(opt.headless ? std::unique_ptr<Clock>(std::make_unique<VirtualClock>())
                               : std::unique_ptr<Clock>(std::make_unique<RealClock>()));
    engine.setHeadless(opt.headless);
    std::string error;
    if (hooks.setup && !hooks.setup(engine, opt, error)) {
      std::cerr << error << std::endl;
      Renderer::setCurrent(nullptr);
      return 2;
    }

    TrackDriver tracks(engine, window ? window->sdlWindow() : nullptr, !opt.headless);
    if (!opt.inputFile.empty() && !tracks.playFile(opt.inputFile, error)) {
      std::cerr << error << std::endl;
      Renderer::setCurrent(nullptr);
      return 2;
    }

    Screenshots shots;
    if (!opt.screenshotDir.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(opt.screenshotDir, ec);
      if (!std::filesystem::is_directory(opt.screenshotDir)) {
        std::cerr << "--screenshot-dir: cannot create the folder " << opt.screenshotDir
                  << (ec ? ": " + ec.message() : std::string()) << std::endl;
        Renderer::setCurrent(nullptr);
        return 2;
      }
      shots.dir = opt.screenshotDir;
    }

    StateProbe* stateProbe = nullptr;
    if (opt.stateHash) {
      StateProbe::Hooks sh;
      sh.isLevelScene = hooks.isLevelScene;
      sh.hashGameState = hooks.hashGameState;
      sh.print = [](const std::string& line) { std::cout << line << std::endl; };
      auto probe = std::make_unique<StateProbe>(std::move(sh));
      stateProbe = probe.get();
      engine.addSystem(std::move(probe));
    }

    std::unique_ptr<Autoplay> autoplay;
    if (opt.autoplay) {
      AutoplayHooks ah;
      ah.isLevelScene = hooks.isLevelScene;
      ah.levelWon = hooks.levelWon;
      ah.wonBy = hooks.wonBy;
      ah.skipLevel = hooks.skipLevel;
      ah.playTrack = [&](const std::string& yaml, const std::string& scene) { tracks.playText(yaml, scene); };
      ah.print = [](const std::string& line) { std::cout << line << std::endl; };
      int levels = opt.levels;
      if (levels < 0) {  // one pass through every level of the scene list
        levels = 0;
        for (const std::string& n : engine.scenes().sceneList())
          if (hooks.isLevelScene && hooks.isLevelScene(n)) ++levels;
      }
      autoplay = std::make_unique<Autoplay>(std::move(ah), levels);
    }

    // A level that cannot be loaded is the game's to skip; autoplay reports it so the run
    // still fails. Any other scene that cannot be loaded ends the run.
    std::string loadFailure;
    engine.scenes().onLoadFailed = [&](const std::string& name, const std::string& err) {
      if (hooks.isLevelScene && hooks.isLevelScene(name)) {
        if (autoplay) autoplay->sceneFailed(name, err);
      } else {
        loadFailure = err;
      }
    };
    engine.scenes().onLoaded = [&](const std::string& name) {
      if (!shots.dir.empty()) shots.schedule(engine.time().frameCount + 20, name + "-start");
      if (autoplay) {
        Scene* s = engine.scenes().activeScene();
        auto it = s->metadata().find("solution");
        autoplay->sceneLoaded(name, it == s->metadata().end() ? "" : it->second,
                              engine.time().realtimeSinceStartup);
        if (stateProbe && autoplay->over()) stateProbe->skipLevel();
      }
    };

    if (engine.scenes().sceneList().empty()) {
      std::cerr << "no scenes: the scene list is empty" << std::endl;
      Renderer::setCurrent(nullptr);
      return 2;
    }
    const std::string first = opt.scene.empty() ? engine.scenes().sceneList().front() : opt.scene;
    if (!engine.scenes().loadNow(first)) {
      std::cerr << engine.scenes().lastError() << std::endl;
      Renderer::setCurrent(nullptr);
      return 2;
    }

    bool wonShot = false;
    int screenSleep = Screen::sleepTimeout();
    RenderSystem* render = engine.findSystem<RenderSystem>();
    InputSystem* input = engine.findSystem<InputSystem>();
    FramePacer pacer(window ? refreshRate(static_cast<SDL_Window*>(window->sdlWindow())) : 0);
    auto busyStart = std::chrono::steady_clock::now();
    while (!Application::quitRequested()) {
      if (const int sig = stopSignal()) {
        log::info("stopped by {}", sig == SIGINT ? "SIGINT" : "SIGTERM");
        break;
      }
      auto frameStart = std::chrono::steady_clock::now();
      // Headless, the offscreen renderer draws only the frames the screenshots save (a
      // software rasterizer takes ~10 ms a frame); a window draws unless it is hidden.
      if (render) {
        const bool hidden = !opt.headless && input && input->windowHidden();
        const bool draw = opt.headless ? shots.wants(engine.time().frameCount + 1) : !hidden;
        render->setDrawing(draw);
        if (draw && opt.headless) ++shots.drawn;
      }
      engine.frame();
      if (!loadFailure.empty()) {
        std::cerr << loadFailure << std::endl;
        exitCode = 2;
        break;
      }
      long frame = engine.time().frameCount;
      double now = engine.time().realtimeSinceStartup;
      if (!shots.dir.empty() && hooks.levelWon) {
        bool won = hooks.levelWon();
        if (won && !wonShot) shots.schedule(frame + 150, engine.scenes().activeScene()->name() + "-won");
        wonShot = won;
      }
      shots.frame(frame);
      if (autoplay && autoplay->frame(now)) break;
      if (opt.frames >= 0 && frame >= opt.frames) break;
      if (opt.fixedSteps > 0 && engine.fixedStepCount() >= opt.fixedSteps) break;
      if (opt.seconds >= 0 && now + 1e-6 >= opt.seconds) break;
      if (window && !opt.headless) {
        // With vsync the display paces the frames (a target rate is then only a cap the
        // display already meets or beats); without it the target rate does. Where the
        // driver ignores vsync, or nothing is drawn while the window is hidden, the pacer
        // sleeps to the display's refresh instead.
        if (Application::targetFrameRate() > 0 && SDL_GL_GetSwapInterval() == 0) {
          auto budget = std::chrono::duration<double>(1.0 / Application::targetFrameRate());
          std::this_thread::sleep_until(frameStart + budget);
        } else {
          const double busy = std::chrono::duration<double>(std::chrono::steady_clock::now() - busyStart).count();
          if (const double sleep = pacer.sleepAfter(busy); sleep > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
        }
        busyStart = std::chrono::steady_clock::now();
        if (const int sleep = Screen::sleepTimeout(); sleep != screenSleep) {
          screenSleep = sleep;
          sleep == Screen::kNeverSleep ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
        }
      }
    }
    if (Application::quitRequested() && exitCode == 0) exitCode = Application::exitCode();
    // Before autoplay's summary, which stays the last line.
    if (stateProbe) stateProbe->finish();
    if (autoplay) {
      const int played = autoplay->finish();
      if (exitCode == 0) exitCode = played;
    }
    if (!shots.dir.empty() && opt.headless)
      log::info("screenshots: {} saved, {} frames drawn", shots.count - shots.failed, shots.drawn);
    if (shots.failed > 0) {
      std::cerr << "--screenshot-dir: " << shots.failed << " picture(s) could not be written to "
                << opt.screenshotDir << std::endl;
      if (exitCode == 0) exitCode = 1;
    }
  }
  Renderer::setCurrent(nullptr);
  Prefs::close();
  WriteBehind::setEnabled(false);  // the analytics' last events are in the file too
  return exitCode;
}

}  // namespace rf

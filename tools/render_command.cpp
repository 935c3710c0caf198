#include "tools/render_command.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "engine/app/engine_setup.h"
#include "engine/app/options.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/io/file_error.h"
#include "engine/io/scene_file.h"
#include "engine/io/scene_list.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace tools {
namespace {

struct Options {
  CLI::App* cmd = nullptr;
  std::string scene, out, window = "540x960";
  int frames = 30;
} g;

int render() {
  int width = 0, height = 0;
  std::string error;
  if (!rf::parseWindowSize(g.window, width, height, error)) {
    std::cerr << "--window: " << error << "\n";
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  rf::WindowSettings ws;
  ws.size = {width, height};
  ws.hidden = true;
  ws.vsync = false;
  auto window = rf::Window::create(ws);
  auto renderer = window ? rf::makeGlRenderer(*window) : nullptr;
  if (!renderer) {
    std::cerr << "no OpenGL 3.3 context (offscreen) could be made\n";
    return 1;
  }
  rf::Renderer::setCurrent(renderer.get());
  rf::Screen::setSize(renderer->framebufferSize().x, renderer->framebufferSize().y, renderer->dpi());
  int rc = 0;
  {
    rf::Engine engine;
    rf::installSystems(engine);
    std::vector<rf::FileError> errors;
    bool ok;
    if (std::filesystem::is_regular_file(g.scene)) {
      engine.scenes().addScene("preview", [&](rf::Scene& s, std::string&) {
        return rf::buildSceneFile(g.scene, s, errors);
      });
      ok = engine.scenes().loadNow("preview");
    } else {
      ok = rf::useSceneFiles(engine.scenes(), errors) && engine.scenes().loadNow(g.scene);
    }
    if (!ok) {
      std::cerr << (errors.empty() ? engine.scenes().lastError() : rf::formatErrors(errors)) << "\n";
      rc = 1;
    } else {
      engine.runFrames(g.frames);
      rc = rf::saveScreenshot(g.out) ? 0 : 1;
      if (rc == 0) std::cout << "wrote " << g.out << "\n";
    }
  }
  rf::Renderer::setCurrent(nullptr);
  return rc;
}

}  // namespace

void addRenderCommand(CLI::App& app) {
  g.cmd = app.add_subcommand("render", "Render a scene (name or file) offscreen to a PNG");
  g.cmd->add_option("scene", g.scene, "scene name under assets/scenes, or a scene file")->required();
  g.cmd->add_option("--out", g.out, "PNG to write")->required();
  g.cmd->add_option("--frames", g.frames, "frames to run before the picture")->check(CLI::PositiveNumber);
  g.cmd->add_option("--window", g.window, "picture size WxH");
}

bool runRenderCommand(int& exitCode) {
  if (!g.cmd || !*g.cmd) return false;
  exitCode = render();
  return true;
}

}  // namespace tools

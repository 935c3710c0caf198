/*
 * Renders scenes offscreen into PNG files. render checks the options, makes a hidden window with
 * its renderer, and then an engine; it either loads one scene, runs some frames and saves the
 * picture, or passes all levels to renderAll, which also composes a contact sheet. The renderer is
 * made current and the screen size set before the engine is built, and the engine is gone before
 * the renderer is cleared. Bad usage returns 2, a failure while working 1.
 */
#include "tools/render_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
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
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/play_order.h"
#include "tools/contact_sheet.h"

namespace tools {
namespace {

struct Options {
  CLI::App* cmd = nullptr;
  std::string scene, out, window = "540x960";
  // Applies as it stands to a single scene; renderAll uses it only when --frames was typed.
  int frames = 30;
  bool all = false;
} g;

// Contact sheet: ten previews a row, a fifth of the preview size each.
constexpr int kSheetColumns = 10, kSheetShrink = 5, kSheetGap = 6;

// Pads to three digits: 7 becomes level007.
std::string levelName(int scene) {
  char name[16];
  std::snprintf(name, sizeof name, "level%03d", scene);
  return name;
}

// Every level in play order, each written as DIR/levelNNN.png, then the sheet.
int renderAll(rf::Engine& engine, rf::Renderer& renderer, const std::vector<int>& order) {
  std::error_code ec;
  // The returned bool is ignored because it is false for a folder that already exists; the error
  // code and the folder test decide.
  std::filesystem::create_directories(g.out, ec);
  if (ec || !std::filesystem::is_directory(g.out)) {
    std::cerr << "--out: cannot make the folder " << g.out << ": " << ec.message() << "\n";
    return 1;
  }
  std::vector<rf::FileError> errors;
  if (!rf::useSceneFiles(engine.scenes(), errors)) {
    std::cerr << rf::formatErrors(errors) << "\n";
    return 1;
  }
  // count separates a typed --frames 30 from the default 30: the first runs 30 frames for each
  // level, the second only one.
  const int frames = g.cmd->count("--frames") ? g.frames : 1;  // the first frame, as the player sees it
  std::vector<rf::Image> previews;
  std::vector<int> play, scenes;
  int rc = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const std::string name = levelName(order[i] + 1);
    rf::Image img;
    // A level that fails to load sets the exit code but does not stop the run, so the others still
    // get their pictures.
    if (!engine.scenes().loadNow(name)) {
      std::cerr << name << ": " << engine.scenes().lastError() << "\n";
      rc = 1;
    } else {
      engine.runFrames(frames);
      if (!renderer.readPixels(img) || !rf::writePng((std::filesystem::path(g.out) / (name + ".png")).string(), img))
        rc = 1;
    }
    // Pushed for failed levels too, with whatever img holds, so that the three lists stay in step
    // and sheet positions match the play order.
    previews.push_back(std::move(img));
    play.push_back(int(i) + 1);
    scenes.push_back(order[i] + 1);
  }
  const rf::vec2 size(renderer.framebufferSize());
  // Cells come from the real framebuffer size: 540x960 gives 108x192 for each preview.
  const SheetLayout layout = sheetLayout(int(previews.size()), kSheetColumns, int(size.x) / kSheetShrink,
                                         int(size.y) / kSheetShrink, kSheetGap);
  const std::string sheet = (std::filesystem::path(g.out) / "contact-sheet.png").string();
  if (!rf::writePng(sheet, composeSheet(layout, previews, play, scenes))) return 1;
  std::cout << "wrote " << previews.size() << " previews and " << sheet << "\n";
  return rc;
}

int render() {
  // True when both or neither were given: without --all and without a scene, both sides are false
  // and therefore equal.
  if (g.all == !g.scene.empty()) {
    std::cerr << "render: give a SCENE or --all (not both)\n";
    return 2;
  }
  int width = 0, height = 0;
  std::string error;
  if (!rf::parseWindowSize(g.window, width, height, error)) {
    std::cerr << "--window: " << error << "\n";
    return 2;
  }
  // Set before the window is made, as SDL reads them when it starts its subsystems. The final 0
  // keeps a value the user has already set.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::vector<int> order;
  if (g.all) {
    order = game::playOrder();
    if (order.empty()) {
      std::cerr << "render: no level order table 'levelss' in the Gameplay scene\n";
      return 1;
    }
  }
  rf::WindowSettings ws;
  ws.size = {width, height};
  ws.hidden = true;
  ws.vsync = false;
  // Declared before the renderer and so destroyed after it, because the renderer is built on this
  // window.
  auto window = rf::Window::create(ws);
  // A failed window leads to a null renderer, so the one check below covers both failures.
  auto renderer = window ? rf::makeGlRenderer(*window) : nullptr;
  if (!renderer) {
    std::cerr << "no OpenGL 3.3 context (offscreen) could be made\n";
    return 1;
  }
  rf::Renderer::setCurrent(renderer.get());
  rf::Screen::setSize(renderer->framebufferSize().x, renderer->framebufferSize().y, renderer->dpi());
  int rc = 0;
  {
    // The inner block ends the engine's life while the renderer is still current, so its teardown
    // can still reach it.
    rf::Engine engine;
    rf::installSystems(engine);
    if (g.all) {
      rc = renderAll(engine, *renderer, order);
    } else {
      std::vector<rf::FileError> errors;
      bool ok;
      // An existing file wins over a scene of the same name. It is registered as "preview" so that
      // it loads through the same call as a named scene.
      if (std::filesystem::is_regular_file(g.scene)) {
        engine.scenes().addScene("preview", [&](rf::Scene& s, std::string&) {
          return rf::buildSceneFile(g.scene, s, errors);
        });
        ok = engine.scenes().loadNow("preview");
      } else {
        ok = rf::useSceneFiles(engine.scenes(), errors) && engine.scenes().loadNow(g.scene);
      }
      if (!ok) {
        // File errors carry more detail, so the scene manager's last error is used only when there
        // are none.
        std::cerr << (errors.empty() ? engine.scenes().lastError() : rf::formatErrors(errors)) << "\n";
        rc = 1;
      } else {
        engine.runFrames(g.frames);
        rc = rf::saveScreenshot(g.out) ? 0 : 1;
        if (rc == 0) std::cout << "wrote " << g.out << "\n";
      }
    }
  }
  // Only a bare pointer was handed over, so it is cleared before the renderer is destroyed on
  // return.
  rf::Renderer::setCurrent(nullptr);
  return rc;
}

}  // namespace

void addRenderCommand(CLI::App& app) {
  g.cmd = app.add_subcommand("render",
                             "Render a scene (name or file) offscreen to a PNG, or --all levels with a contact sheet");
  g.cmd->add_option("scene", g.scene, "scene name under assets/scenes, or a scene file");
  g.cmd->add_flag("--all", g.all,
                  "every level in play order: --out is a folder for levelNNN.png and contact-sheet.png");
  g.cmd->add_option("--out", g.out, "PNG to write (with --all: the folder)")->required();
  g.cmd->add_option("--frames", g.frames, "frames to run before the picture (default 30; with --all 1)")
      ->check(CLI::PositiveNumber);
  g.cmd->add_option("--window", g.window, "picture size WxH");
}

bool runRenderCommand(int& exitCode) {
  if (!g.cmd || !*g.cmd) return false;
  exitCode = render();
  return true;
}

}  // namespace tools

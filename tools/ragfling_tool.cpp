// ragfling-tool: the designer's commands.
//   ragfling-tool validate PATH...   check scene, prefab, scene-list and animator files
//                                    (a folder: every .yaml below it)
//   ragfling-tool populate-rig FILE / copy-pose FILE   authoring operations (tools/authoring.h)
//   ragfling-tool render SCENE --out PNG               offscreen preview (tools/render_command.h)
//   ragfling-tool playtest [LEVELS] --tries N --seed S  naive player (tools/playtest_command.h)

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/anim_assets.h"
#include "engine/app/engine_setup.h"
#include "engine/core/log.h"
#include "engine/io/paths.h"
#include "engine/io/scene_file.h"
#include "engine/io/text_file.h"
#include "game/register_types.h"
#include "tools/authoring.h"
#include "tools/figure_prefab.h"
#include "tools/playtest_command.h"
#include "tools/render_command.h"
#include "tools/services_commands.h"

namespace fs = std::filesystem;

namespace {

// Without --assets or RAGFLING_ASSETS, a file inside some "assets" folder is checked
// against that folder, so prefab names and asset paths resolve where the designer works.
fs::path assetRootFor(const fs::path& file, const std::string& flag) {
  if (!flag.empty()) return flag;
  if (const char* env = std::getenv("RAGFLING_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path abs = fs::absolute(file, ec);
  for (fs::path p = abs.parent_path(); !p.empty(); p = p.parent_path()) {
    if (p.filename() == "assets") return p;
    if (p == p.root_path()) break;
  }
  return {};
}

// Folders stand for every .yaml file below them, in name order.
std::vector<fs::path> expandPaths(const std::vector<std::string>& args) {
  std::vector<fs::path> out;
  for (const std::string& a : args) {
    std::error_code ec;
    if (!fs::is_directory(a, ec)) {
      out.emplace_back(a);
      continue;
    }
    std::vector<fs::path> found;
    for (auto it = fs::recursive_directory_iterator(a, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".yaml") found.push_back(it->path());
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

// Animator controllers and clips have a loader of their own; everything else is a scene,
// prefab or scene list.
std::vector<rf::FileError> validateOne(const fs::path& file) {
  std::string yaml, why;
  if (!rf::readDataFile(file, yaml, why)) return {{file.string(), 0, 0, "", why}};
  const auto startsWith = [&](std::string_view key) {
    std::istringstream lines(yaml);
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] == '#' || line[0] == '\r') continue;
      return line.rfind(key, 0) == 0;
    }
    return false;
  };
  std::vector<rf::FileError> errors;
  if (startsWith("controller:"))
    rf::parseAnimatorController(yaml, file.string(), errors);
  else if (startsWith("clip:"))
    rf::parseAnimationClip(yaml, file.string(), errors);
  else
    errors = rf::validateFile(file);
  return errors;
}

int validate(const std::vector<std::string>& args, const std::string& assets) {
  if (!assets.empty() && !fs::is_directory(assets)) {
    std::cerr << "--assets: no such folder: " << assets << "\n";
    return 2;
  }
  const std::vector<fs::path> files = expandPaths(args);
  int bad = 0;
  for (const fs::path& f : files) {
    rf::setAssetRoot(assetRootFor(f, assets));
    rf::clearAnimAssetCache();
    const auto errors = validateOne(f);
    for (const auto& e : errors) std::cerr << e.str() << "\n";
    if (!errors.empty()) ++bad;
  }
  std::cout << "checked " << files.size() << " file" << (files.size() == 1 ? "" : "s") << ": "
            << (bad ? std::to_string(bad) + " with errors" : std::string("all good")) << std::endl;
  return bad || files.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ragfling-tool: the designer's commands"};
  app.require_subcommand(1);

  std::vector<std::string> files;
  std::string assets;
  std::string logLevel = "warn";
  app.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off");
  auto* cmdValidate = app.add_subcommand(
      "validate",
      "Check scene, prefab, scene-list and animator files; prints file:line:column messages "
      "and exits non-zero when any file has an error");
  cmdValidate->add_option("files", files, "files or folders to check")->required();
  cmdValidate->add_option("--assets", assets,
                          "asset root for prefab and asset names (default: the 'assets' folder holding "
                          "the file, else RAGFLING_ASSETS, else the source tree's)");

  tools::addAuthoringCommands(app);
  tools::addRenderCommand(app);
  tools::addFigurePrefabCommand(app);
  tools::addServicesCommands(app);
  tools::addPlaytestCommand(app);

  CLI11_PARSE(app, argc, argv);
  if (!rf::log::setLevel(logLevel)) {
    std::cerr << "--log-level: unknown level '" << logLevel << "'\n";
    return 2;
  }
  rf::registerEngineTypes();
  game::registerTypes();

  if (*cmdValidate) return validate(files, assets);
  if (int rc = 0; tools::runAuthoringCommand(rc)) return rc;
  if (int rc = 0; tools::runRenderCommand(rc)) return rc;
  if (int rc = 0; tools::runFigurePrefabCommand(rc)) return rc;
  if (int rc = 0; tools::runServicesCommand(rc)) return rc;
  if (int rc = 0; tools::runPlaytestCommand(rc)) return rc;
  return 2;
}

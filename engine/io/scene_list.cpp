#include "engine/io/scene_list.h"

#include <system_error>

#include "engine/core/scene.h"
#include "engine/io/detail/scene_desc.h"
#include "engine/io/detail/scene_plan.h"
#include "engine/io/paths.h"
#include "engine/io/scene_file.h"

namespace rf {

bool readSceneList(const std::filesystem::path& file, std::vector<std::string>& names,
                   std::vector<FileError>& errors) {
  const size_t before = errors.size();
  auto desc = detail::parseFile(file.string(), errors);
  if (!desc) return false;
  if (desc->kind != detail::FileKind::SceneList) {
    errors.push_back({desc->file, 1, 1, "", "expected a scene list ('scenes:' at the top)"});
    return false;
  }
  // Scene files sit next to the list.
  const std::filesystem::path dir = file.parent_path();
  for (size_t i = 0; i < desc->scenes.size(); ++i) {
    const std::string& name = desc->scenes[i];
    const detail::Pos p = desc->scenePos[i];
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
      errors.push_back(
          {desc->file, p.line, p.column, "scenes", "scene name '" + name + "' must be a plain name"});
      continue;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dir / (name + ".yaml"), ec))
      errors.push_back({desc->file, p.line, p.column, "scenes",
                        "scene '" + name + "' has no file " + (dir / (name + ".yaml")).string()});
  }
  if (errors.size() != before) return false;
  names = desc->scenes;
  return true;
}

SceneFileSource::~SceneFileSource() {
  if (warm_.joinable()) warm_.join();
}

void SceneFileSource::warmPrefabsLater(std::vector<std::filesystem::path> files) { toWarm_ = std::move(files); }

void SceneFileSource::loadRequested(std::string_view) {
  if (toWarm_.empty() || warm_.joinable()) return;
  warm_ = std::thread([files = std::move(toWarm_)] {
    for (const std::filesystem::path& f : files) {
      std::vector<FileError> ignored;  // a bad prefab is reported by the scene that uses it
      detail::parsePrefabFile(f.string(), ignored);
    }
  });
  toWarm_.clear();
}

bool SceneFileSource::has(std::string_view name) const {
  auto path = resolveAssetPath(detail::sceneAssetName(std::string(name)));
  std::error_code ec;
  return path && std::filesystem::is_regular_file(path.path, ec);
}

bool SceneFileSource::build(std::string_view name, Scene& scene, std::string& error) {
  lastErrors_.clear();
  auto path = resolveAssetPath(detail::sceneAssetName(std::string(name)));
  if (!path) {
    error = path.error;
    return false;
  }
  if (!buildSceneFile(path.path, scene, lastErrors_, name)) {
    error = formatErrors(lastErrors_);
    return false;
  }
  return true;
}

bool useSceneFiles(SceneManager& scenes, std::vector<FileError>& errors) {
  auto list = resolveAssetPath(kSceneListAsset);
  if (!list) {
    errors.push_back({kSceneListAsset, 0, 0, "", list.error});
    return false;
  }
  std::vector<std::string> names;
  if (!readSceneList(list.path, names, errors)) return false;
  scenes.setSceneList(std::move(names));
  auto source = std::make_unique<SceneFileSource>();
  std::vector<std::filesystem::path> prefabs;
  if (auto dir = resolveAssetPath("prefabs")) {
    std::error_code ec;
    // Named as a scene's `prefab:` names them, so the kept parses are the ones it finds.
    // Only the big ones (the figure): a small prefab parses in a fraction of a
    // millisecond when a scene first asks for it, and parsing them all at once on the
    // worker, beside the first loads, raised the run's peak memory by ~2 MB.
    constexpr std::uintmax_t kWarmBytes = 8 * 1024;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path, ec))
      if (entry.path().extension() == ".yaml" && entry.file_size(ec) >= kWarmBytes)
        if (auto p = resolveAssetPath(detail::prefabAssetName(entry.path().stem().string())))
          prefabs.push_back(p.path);
  }
  source->warmPrefabsLater(std::move(prefabs));
  scenes.setSource(std::move(source));
  return true;
}

}  // namespace rf

#pragma once
// The scene list (assets/scenes/scenes.yaml): scene names in build-index order.
//
//   scenes:
//     - splash
//     - Gameplay
//     - level001
//
// Each name is built from assets/scenes/NAME.yaml when it is loaded.

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/io/file_error.h"

namespace rf {

// Asset name of the list, under assets/.
inline constexpr const char* kSceneListAsset = "scenes/scenes.yaml";

// Reads a scene list; false (with errors) when it is malformed. A listed name without a
// scene file is an error too.
bool readSceneList(const std::filesystem::path& file, std::vector<std::string>& names,
                   std::vector<FileError>& errors);

// Builds scenes from their files under assets/scenes/.
class SceneFileSource : public SceneSource {
 public:
  SceneFileSource() = default;
  ~SceneFileSource() override;  // waits for the warm-up
  SceneFileSource(const SceneFileSource&) = delete;
  SceneFileSource& operator=(const SceneFileSource&) = delete;

  // Prefab files to parse on a worker thread once the first scene load is asked for (the
  // start-up scene is up by then and has its frames to itself), so that the first scene
  // instantiating one finds its parse kept (prefab parses are kept while their files are
  // unchanged) instead of parsing it in its load frame. Only the files are read there:
  // nothing of the engine is touched, and a scene that needs a prefab sooner parses it.
  void warmPrefabsLater(std::vector<std::filesystem::path> files);

  bool has(std::string_view name) const override;
  bool build(std::string_view name, Scene& scene, std::string& error) override;
  void loadRequested(std::string_view name) override;
  // Errors of the last refused build, for callers that want them one by one.
  const std::vector<FileError>& lastErrors() const { return lastErrors_; }

 private:
  std::vector<FileError> lastErrors_;
  std::vector<std::filesystem::path> toWarm_;
  std::thread warm_;
};

// Reads the scene list under the asset root into `scenes` and makes scene files its
// source, with the big prefabs under assets/prefabs/ (the figure) warming up meanwhile. False (errors filled, manager unchanged) when the list is bad.
bool useSceneFiles(SceneManager& scenes, std::vector<FileError>& errors);

}  // namespace rf

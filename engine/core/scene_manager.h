#pragma once
// Scene manager: the scene list (names and build indices), loads by name or index,
// the active scene and the persistent scene for objects that survive loads.
//
// A load requested during a frame takes effect at the start of the next frame; an
// asynchronous load completes a couple of frames later. A scene that fails to build
// is refused whole: its objects are discarded, the running scene stays, and the
// error is logged and kept in lastError().
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class Scene;
class GameObject;

// Fills `scene` with objects (lifecycle is held until it succeeds). On failure
// returns false and sets `error` (file:line:column: field: message).
using SceneBuilder = std::function<bool(Scene& scene, std::string& error)>;

// Supplies builders for names not registered directly (the scene files).
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual bool has(std::string_view name) const = 0;
  virtual bool build(std::string_view name, Scene& scene, std::string& error) = 0;
  // A load of `name` was asked for; build() follows a frame or more later, so a source
  // may get ready meanwhile.
  virtual void loadRequested(std::string_view name) {}
};

struct AsyncOperation {
  bool isDone = false;
  float progress = 0;
  bool failed = false;
  // Why the scene was refused; empty when it loaded or a later request replaced it.
  std::string error;
};

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();

  // The scene list: build index = position. addScene registers a name with a code
  // builder (tests, samples); names without one are built by the source.
  void setSceneList(std::vector<std::string> names);
  void addScene(std::string name, SceneBuilder builder);
  void setSource(std::unique_ptr<SceneSource> source);
  SceneSource* source() const { return source_.get(); }
  const std::vector<std::string>& sceneList() const { return names_; }
  int buildIndexOf(std::string_view name) const;  // -1 when not listed
  int sceneCountInBuildSettings() const { return static_cast<int>(names_.size()); }

  // The operation tells whether the load took effect; callers may ignore it.
  std::shared_ptr<AsyncOperation> loadScene(std::string_view name);
  std::shared_ptr<AsyncOperation> loadScene(int buildIndex);
  std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);

  Scene* activeScene() const { return active_; }
  Scene& persistentScene() { return *persistent_; }
  std::vector<Scene*> loadedScenes() const;  // active scenes first, persistent last

  void dontDestroyOnLoad(GameObject* o);

  // Performs a pending load (frame step 2). Returns true when a scene became active.
  bool processPending();
  bool hasPending() const { return pending_.has_value(); }
  const std::string& lastError() const { return lastError_; }
  // Called with (name) after each successful load, and (name, error) after a refused one.
  std::function<void(const std::string&)> onLoaded;
  std::function<void(const std::string&, const std::string&)> onLoadFailed;

  // Builds a scene right now, outside the frame loop (start-up, tests).
  bool loadNow(std::string_view name);

 private:
  struct Pending {
    std::string name;
    int framesLeft;
    std::shared_ptr<AsyncOperation> op;
  };
  bool build(const std::string& name);
  void unloadAll();
  std::shared_ptr<AsyncOperation> setPending(std::string_view name, int frames);
  bool validIndex(int index);  // reports a bad one like a failed load

  std::vector<std::string> names_;
  std::vector<std::pair<std::string, SceneBuilder>> builders_;
  std::unique_ptr<SceneSource> source_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* active_ = nullptr;
  std::optional<Pending> pending_;
  std::string lastError_;
};

}  // namespace rf

/*
 * Holds the loaded scenes and replaces them only once a new one has been built. Load requests just
 * record a Pending entry; processPending counts its frames down and calls build, which loadNow
 * reaches directly. build fills a new Scene while the lifecycle is held and, after success,
 * unloads the old scenes, makes the new one active and releases its objects. The persistent scene
 * sits outside scenes_, so unloadAll passes it by.
 */
#include "engine/core/scene_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace rf {

SceneManager::SceneManager() {
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", Scene::kPersistentIndex);
  // An empty scene so objects can be created before the first load (tests, tools).
  scenes_.push_back(std::make_unique<Scene>("Untitled", -2));
  active_ = scenes_.back().get();
}

SceneManager::~SceneManager() {
  // Loaded scenes go first, then the persistent one. With an Engine present the objects end
  // through destroyImmediate; without one the Scene destructors free them.
  unloadAll();
  if (Engine* e = Engine::currentOrNull())
    for (GameObject* r : persistent_->rootObjects()) e->destroyImmediate(r);
  persistent_.reset();
}

void SceneManager::setSceneList(std::vector<std::string> names) { names_ = std::move(names); }

void SceneManager::addScene(std::string name, SceneBuilder builder) {
  for (auto& b : builders_)
    if (b.first == name) {
      b.second = std::move(builder);
      return;
    }
  // A name already in the list keeps its build index; a new one is appended.
  if (buildIndexOf(name) < 0) names_.push_back(name);
  builders_.emplace_back(std::move(name), std::move(builder));
}

void SceneManager::setSource(std::unique_ptr<SceneSource> source) { source_ = std::move(source); }

int SceneManager::buildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AsyncOperation> SceneManager::loadScene(std::string_view name) { return setPending(name, 0); }

std::shared_ptr<AsyncOperation> SceneManager::loadScene(int index) {
  if (validIndex(index)) return loadScene(names_[static_cast<size_t>(index)]);
  auto op = std::make_shared<AsyncOperation>();
  op->isDone = op->failed = true;
  op->error = lastError_;
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name) {
  return setPending(name, 1);
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int index) {
  if (validIndex(index)) return loadSceneAsync(names_[static_cast<size_t>(index)]);
  auto op = std::make_shared<AsyncOperation>();
  op->isDone = op->failed = true;
  op->error = lastError_;
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::setPending(std::string_view name, int frames) {
  // A later request wins; the one it replaces ends as failed so nobody waits on it.
  if (pending_) pending_->op->isDone = pending_->op->failed = true;
  auto op = std::make_shared<AsyncOperation>();
  pending_ = Pending{std::string(name), frames, op};
  if (source_) source_->loadRequested(name);
  return op;
}

bool SceneManager::validIndex(int index) {
  if (index >= 0 && index < static_cast<int>(names_.size())) return true;
  // With three names listed, index 3 is refused with "build index 3 is not in the scene list
  // (0..2)".
  lastError_ = fmt::format("build index {} is not in the scene list (0..{})", index,
                           static_cast<int>(names_.size()) - 1);
  log::error("scene load refused: {}", lastError_);
  if (onLoadFailed) onLoadFailed(fmt::format("#{}", index), lastError_);
  return false;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  out.push_back(persistent_.get());
  return out;
}

void SceneManager::dontDestroyOnLoad(GameObject* o) {
  if (!o) return;
  GameObject* root = o->transform().root()->gameObject();
  if (root->scene() == persistent_.get() || !root->scene()) return;
  // The whole tree moves, whichever member was passed in. Looping by index keeps working while
  // push_back grows the vector, and it lists parents ahead of their children.
  std::vector<GameObject*> tree{root};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* k : tree[i]->transform().children()) tree.push_back(k->gameObject());
  // Read before the loop, since release() clears the root's scene_.
  Scene* from = root->scene();
  for (GameObject* g : tree) persistent_->adopt(from->release(g));
}

bool SceneManager::processPending() {
  if (!pending_) return false;
  // An asynchronous load starts with framesLeft 1: the first call lowers it to 0 and reports
  // progress 0.5, the second builds. loadScene starts at 0 and builds on the first call.
  if (pending_->framesLeft > 0) {
    pending_->framesLeft--;
    pending_->op->progress = 0.5f;
    return false;
  }
  // Moved out and cleared before building, so a load requested while build runs becomes a new
  // pending entry instead of being erased.
  Pending p = std::move(*pending_);
  pending_.reset();
  bool ok = build(p.name);
  p.op->progress = 1;
  p.op->failed = !ok;
  if (!ok) p.op->error = lastError_;
  p.op->isDone = true;
  return ok;
}

bool SceneManager::loadNow(std::string_view name) {
  pending_.reset();
  return build(std::string(name));
}

bool SceneManager::build(const std::string& name) {
  Engine& e = Engine::current();
  auto scene = std::make_unique<Scene>(name, buildIndexOf(name));
  std::string error;
  bool ok = false;
  e.holdLifecycle();
  e.buildTarget_ = scene.get();
  // A registered builder takes precedence over the source for the same name.
  auto it = std::find_if(builders_.begin(), builders_.end(), [&](auto& b) { return b.first == name; });
  if (it != builders_.end()) {
    ok = it->second(*scene, error);
  } else if (source_ && source_->has(name)) {
    ok = source_->build(name, *scene, error);
  } else {
    error = "scene '" + name + "' is not in the scene list";
  }
  e.buildTarget_ = nullptr;
  if (!ok) {
    // Nothing in the refused scene has run any hook: drop it silently.
    scene.reset();
    e.releaseLifecycle({});
    lastError_ = error.empty() ? "scene '" + name + "' failed to build" : error;
    log::error("scene load failed: {}: {}", name, lastError_);
    if (onLoadFailed) onLoadFailed(name, lastError_);
    return false;
  }
  for (size_t i = 0; i < e.systems().size(); ++i) e.systems()[i]->sceneUnloading();
  // Unloading comes before the push_back below because unloadAll clears scenes_; until then only
  // the local pointer owns the new scene.
  unloadAll();
  e.startScene();
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
  active_ = raw;
  // The scene is already active when its held objects are released, so hooks that run now find it
  // through activeScene().
  e.releaseLifecycle(raw->rootObjects());
  for (size_t i = 0; i < e.systems().size(); ++i) e.systems()[i]->sceneLoaded();
  log::info("scene loaded: {}", name);
  if (onLoaded) onLoaded(name);
  return true;
}

void SceneManager::unloadAll() {
  Engine* e = Engine::currentOrNull();
  // rootObjects() returns a fresh vector, so the inner loop does not walk objects_ while objects
  // are being destroyed.
  for (auto& s : scenes_) {
    if (e)
      for (GameObject* r : s->rootObjects()) e->destroyImmediate(r);
  }
  scenes_.clear();
  active_ = nullptr;
}

}  // namespace rf

#pragma once
// Scene: a loaded set of objects. Owns its objects (flat list in creation order).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace rf {

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  ~Scene();

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  bool isPersistent() const { return buildIndex_ == kPersistentIndex; }

  // Creates an object in this scene; under parent when given (the parent must be in this scene).
  GameObject* createObject(std::string name, Transform* parent = nullptr);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::vector<GameObject*> rootObjects() const;

  // Free-form data a scene file carries besides its objects (e.g. "solution": YAML text).
  std::map<std::string, std::string>& metadata() { return metadata_; }
  const std::map<std::string, std::string>& metadata() const { return metadata_; }

  static constexpr int kPersistentIndex = -1;

 private:
  friend class GameObject;
  friend class Engine;
  friend class SceneManager;
  void adopt(std::unique_ptr<GameObject> o);
  std::unique_ptr<GameObject> release(GameObject* o);

  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::map<std::string, std::string> metadata_;
};

}  // namespace rf

/*
 * Owns a scene's objects in one flat vector, while the hierarchy lives in their transforms. adopt
 * and release transfer an object between scenes, changing its scene_ pointer together with the
 * owning vector so the two agree.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace rf {

Scene::~Scene() {
  // Children before parents keeps transforms' parent pointers valid while deleting.
  while (!objects_.empty()) objects_.pop_back();
}

GameObject* Scene::createObject(std::string name, Transform* parent) {
  auto o = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = o.get();
  raw->scene_ = this;
  if (Engine* e = Engine::currentOrNull(); e && e->lifecycleHeld()) raw->held_ = true;
  objects_.push_back(std::move(o));
  if (parent) raw->transform().setParent(parent, false);
  return raw;
}

std::vector<GameObject*> Scene::rootObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->transform().parent()) out.push_back(o.get());
  return out;
}

void Scene::adopt(std::unique_ptr<GameObject> o) {
  o->scene_ = this;
  objects_.push_back(std::move(o));
}

// The caller becomes the owner. An object that is not in this scene gives null and changes
// nothing.
std::unique_ptr<GameObject> Scene::release(GameObject* o) {
  auto it = std::find_if(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; });
  if (it == objects_.end()) return nullptr;
  auto out = std::move(*it);
  objects_.erase(it);
  out->scene_ = nullptr;
  return out;
}

}  // namespace rf

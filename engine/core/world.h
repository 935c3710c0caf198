#pragma once
// Free functions over the current engine's loaded scenes: destroy, copy templates,
// find objects by type, mark objects to survive scene loads.
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace rf {

inline void destroy(Object* o, float delay = 0) {
  if (o) Engine::current().destroy(o, delay);
}
inline void destroyImmediate(Object* o) {
  if (o) Engine::current().destroyImmediate(o);
}
void dontDestroyOnLoad(GameObject* o);

// Copies an object tree with its components and registered fields; references that
// point inside the original tree are remapped to the copy. The copy goes to the
// parent's scene (or the active scene) and runs its lifecycle once fully wired.
GameObject* instantiate(GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* instantiate(GameObject* original, const vec3& position, const quat& rotation,
                        Transform* parent = nullptr);

// Every object of every loaded scene, in scene then creation order.
template <class F>
void forEachObject(F&& fn) {
  for (Scene* s : Engine::current().scenes().loadedScenes())
    for (size_t i = 0; i < s->objects().size(); ++i) fn(s->objects()[i].get());
}

template <class T>
T* findObjectOfType(bool includeInactive = false) {
  T* found = nullptr;
  forEachObject([&](GameObject* g) {
    if (found || g->destroyPending() || (!includeInactive && !g->activeInHierarchy())) return;
    for (auto& c : g->components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending()) {
        found = t;
        return;
      }
  });
  return found;
}

template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  forEachObject([&](GameObject* g) {
    if (g->destroyPending() || (!includeInactive && !g->activeInHierarchy())) return;
    for (auto& c : g->components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending()) out.push_back(t);
  });
  return out;
}

}  // namespace rf

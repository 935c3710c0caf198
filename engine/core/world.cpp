/*
 * Copies object trees in passes while the engine holds back lifecycle calls. cloneTree() first
 * builds the objects and components and records which original became which copy. The registered
 * fields follow, with their references redirected through that record, and then the root is placed
 * and released. Fields must wait for the whole tree, because a reference may point to an object
 * that is created later in the walk.
 */
#include "engine/core/world.h"

#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace rf {

void dontDestroyOnLoad(GameObject* o) { Engine::current().scenes().dontDestroyOnLoad(o); }

namespace {

using CopyMap = std::unordered_map<const Object*, Object*>;

// Works parent first, filling map for remap() and pairs for the field pass. Children and
// components awaiting destruction are skipped and get no map entry.
GameObject* cloneTree(GameObject* src, Transform* parent, Scene* scene, CopyMap& map,
                      std::vector<std::pair<Component*, Component*>>& pairs) {
  GameObject* dst = scene->createObject(src->name(), parent);
  dst->setTag(src->tag());
  dst->setLayer(src->layer());
  dst->transform().setLocalPosition(src->transform().localPosition());
  dst->transform().setLocalRotation(src->transform().localRotation());
  dst->transform().setLocalScale(src->transform().localScale());
  map[src] = dst;
  for (auto& c : src->components()) {
    if (c->destroyPending()) continue;
    const TypeInfo* t = typeOf(*c);
    // Skipping here also keeps the component out of pairs, so the field pass can use its type info
    // without a null check.
    if (!t || !t->create) {
      log::warn("copy of '{}': component {} is not registered and is left out", src->name(),
                typeid(*c).name());
      continue;
    }
    Component* copy = dst->addComponent(*t);
    map[c.get()] = copy;
    pairs.emplace_back(c.get(), copy);
  }
  for (Transform* k : src->transform().children())
    if (!k->gameObject()->destroyPending()) cloneTree(k->gameObject(), &dst->transform(), scene, map, pairs);
  dst->setActive(src->activeSelf());
  return dst;
}

void remap(Value& v, const CopyMap& map) {
  if (auto p = std::get_if<Object*>(&v.v)) {
    // References with no entry, such as null or an object outside the tree, keep their value, so
    // the copy shares those targets with the original.
    if (auto it = map.find(*p); it != map.end()) *p = it->second;
  } else if (auto l = std::get_if<Value::List>(&v.v)) {
    for (auto& e : *l) remap(e, map);
  }
}

}  // namespace

GameObject* instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
  if (!original) return nullptr;
  Engine& e = Engine::current();
  Scene* scene = parent ? parent->gameObject()->scene() : e.targetScene();
  CopyMap map;
  std::vector<std::pair<Component*, Component*>> pairs;
  e.holdLifecycle();
  // The root is built without a parent even if one was given; it is attached below, once its
  // fields are set.
  GameObject* root = cloneTree(original, nullptr, scene, map, pairs);
  if (!parent) root->setName(original->name() + "(Clone)");
  for (auto& [src, dst] : pairs) {
    const TypeInfo* t = typeOf(*src);
    for (const FieldInfo& f : t->fields) {
      Value v = f.get(*src);
      remap(v, map);
      f.set(*dst, v);
    }
  }
  if (parent) {
    if (worldPositionStays) {
      // Position and rotation come from the original's world pose, but scale is its local one:
      // local 2 under a parent of 3 gives a copy of world scale 2, not 6.
      root->transform().setPosition(original->transform().position());
      root->transform().setRotation(original->transform().rotation());
      root->transform().setParent(parent, true);
    } else {
      // The copied local pose is reread under the new parent, so local (1,0,0) lands one unit
      // along that parent's x axis, times its scale.
      root->transform().setParent(parent, false);
    }
  } else {
    root->transform().setPosition(original->transform().position());
    root->transform().setRotation(original->transform().rotation());
  }
  e.releaseLifecycle({root});
  return root;
}

GameObject* instantiate(GameObject* original, const vec3& position, const quat& rotation, Transform* parent) {
  if (!original) return nullptr;
  Engine& e = Engine::current();
  e.holdLifecycle();  // place before awake runs
  GameObject* g = instantiate(original, parent, false);
  if (g) {
    // The pose is in world space even with a parent; the setters convert it.
    g->transform().setPosition(position);
    g->transform().setRotation(rotation);
  }
  // Released with an empty list too, so that every hold is matched.
  e.releaseLifecycle(g ? std::vector<GameObject*>{g} : std::vector<GameObject*>{});
  return g;
}

}  // namespace rf

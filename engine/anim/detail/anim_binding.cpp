/*
 * Finds the objects and components that animation tracks name, and passes clip events to the
 * components that can receive them. Lookups give null for no match, which callers must handle.
 */
#include "engine/anim/detail/anim_binding.h"

#include "engine/anim/animation_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace rf::detail {
namespace {

GameObject* findByName(Transform& t, std::string_view name) {
  // All direct children are compared before any is searched deeper, so a child beats a deeper
  // object of the same name.
  for (Transform* c : t.children())
    if (c->gameObject()->name() == name && !c->gameObject()->destroyPending()) return c->gameObject();
  for (Transform* c : t.children())
    if (GameObject* g = findByName(*c, name)) return g;
  return nullptr;
}

}  // namespace

GameObject* findAnimTarget(GameObject& root, std::string_view path) {
  if (path.empty()) return &root;
  if (Transform* t = root.transform().find(path)) return t->gameObject();
  // Only a bare name is searched for at depth; "hip/leg" must match from the root.
  if (path.find('/') == std::string_view::npos) return findByName(root.transform(), path);
  return nullptr;
}

Component* findComponentByTypeName(GameObject& g, std::string_view typeName) {
  for (auto& c : g.components()) {
    if (c->destroyPending()) continue;
    const TypeInfo* t = typeOf(*c);
    if (t && t->name == typeName) return c.get();
  }
  return nullptr;
}

int sendAnimationEvent(GameObject& g, const AnimationEvent& e) {
  int receivers = 0;
  // Index loop: a receiver may add components.
  for (size_t i = 0; i < g.components().size(); ++i) {
    Component* c = g.components()[i].get();
    if (c->destroyPending()) continue;
    const TypeInfo* t = typeOf(*c);
    const MethodInfo* m = t ? t->method(e.method) : nullptr;
    if (!m) continue;
    // A method with one parameter gets the event's arg; others get an empty Value.
    m->call(*c, m->arity == 1 ? e.arg : Value());
    ++receivers;
  }
  return receivers;
}

}  // namespace rf::detail

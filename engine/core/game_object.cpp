/*
 * Works out which component callbacks are due whenever an object's active flag, parent or
 * component list changes. Those changes all end in refreshComponents, which compares the wanted
 * state of each component with its awoken_ and live_ flags and fires only the difference, so
 * repeated refreshes do no harm. The static lookups walk the loaded scenes and pass over inactive
 * objects and those waiting for destruction.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene.h"

namespace rf {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
  // Components go first so their destructors can still reach this object.
  while (!components_.empty()) components_.pop_back();
  // Parent and children hold raw pointers to this transform, so both links are cut here; the
  // children live on without a parent.
  if (Transform* p = transform_.parent_) {
    auto& c = p->children_;
    c.erase(std::remove(c.begin(), c.end(), &transform_), c.end());
  }
  for (Transform* k : transform_.children_) k->parent_ = nullptr;
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject()->active_) return false;
  return true;
}

void GameObject::setActive(bool a) {
  if (active_ == a) return;
  active_ = a;
  refreshHierarchy();
}

// An object's own callbacks run before those of its children.
void GameObject::refreshHierarchy() {
  refreshComponents();
  // Copy: callbacks may re-parent or create children.
  std::vector<Transform*> kids = transform_.children();
  for (Transform* k : kids) k->gameObject()->refreshHierarchy();
}

void GameObject::refreshComponents() {
  // While held, nothing wakes. releaseHold only clears the flag, so a refresh must follow it.
  if (held_) return;
  Engine* engine = Engine::currentOrNull();
  // Walk by index, as a callback may attach components and reallocate the vector.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    bool active = activeInHierarchy() && !destroyPending();
    if (active && !c->awoken_ && !c->destroyPending()) {
      // Set before the call: if awake attaches a component, the nested refresh must not wake this
      // one again.
      c->awoken_ = true;
      c->awake();
      // awake may have deactivated or destroyed the object, in which case onEnable must not
      // follow.
      active = activeInHierarchy() && !destroyPending();
    }
    bool want = active && c->enabled_ && c->awoken_ && !c->destroyPending();
    if (want && !c->live_) {
      c->live_ = true;
      c->onEnable();
      if (!c->started_ && engine) engine->queueStart(c);
    } else if (!want && c->live_) {
      c->live_ = false;
      c->onDisable();
    }
    // This tests the object, not enabled_: routines stop when the object goes inactive but keep
    // running when just the component is disabled.
    if (!active && engine) engine->stopRoutines(c);
  }
}

void GameObject::parentChanged() {
  Transform* p = transform_.parent();
  if (p && p->gameObject()->scene_ != scene_ && scene_ && p->gameObject()->scene_) {
    // An object lives in its parent's scene; move it and everything below.
    Scene* to = p->gameObject()->scene_;
    // Each object is released by its old scene and handed straight to the new one, parents before
    // children.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      to->adopt(g->scene_->release(g));
      for (Transform* k : g->transform_.children()) stack.push_back(k->gameObject());
    }
  }
  // Needed even within one scene, since the new ancestors may differ in activity.
  refreshHierarchy();
}

void GameObject::releaseHold() {
  held_ = false;
  for (Transform* k : transform_.children()) k->gameObject()->releaseHold();
}

Component* GameObject::addComponent(const TypeInfo& type) {
  if (!type.create) {
    log::warn("component type {} cannot be created", type.name);
    return nullptr;
  }
  return attach(type.create());
}

// The back pointer and the engine registration come before the refresh because awake may run
// inside it. On an inactive object awake waits until activation.
Component* GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  if (Engine* e = Engine::currentOrNull()) e->registerComponent(raw);
  refreshComponents();
  return raw;
}

void GameObject::sendMessage(std::string_view method) const {
  bool any = false;
  // Disabled components and inactive objects receive the message too.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    const TypeInfo* t = typeOf(*c);
    if (const MethodInfo* m = t ? t->method(method) : nullptr) {
      m->call(*c, Value());
      any = true;
    }
  }
  if (!any) log::debug("message '{}' has no receiver on '{}'", method, name_);
}

void GameObject::broadcastMessage(std::string_view method) const {
  sendMessage(method);
  std::vector<Transform*> kids = transform_.children();
  for (Transform* k : kids) k->gameObject()->broadcastMessage(method);
}

GameObject* GameObject::create(std::string name, Transform* parent) {
  Scene* s = parent ? parent->gameObject()->scene() : Engine::current().targetScene();
  return s->createObject(std::move(name), parent);
}

GameObject* GameObject::find(std::string_view name) {
  // For "Rig/Arm/Hand" the head is "Rig" and the rest, "Arm/Hand", is looked up below each root of
  // that name; a root without that path does not end the search.
  size_t slash = name.find('/');
  std::string_view head = name.substr(0, slash);
  for (Scene* s : Engine::current().scenes().loadedScenes()) {
    for (auto& o : s->objects()) {
      GameObject* g = o.get();
      if (g->destroyPending() || !g->activeInHierarchy()) continue;
      if (slash == std::string_view::npos) {
        if (g->name() == name) return g;
      } else if (!g->transform().parent() && g->name() == head) {
        Transform* t = g->transform().find(name.substr(slash + 1));
        if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
      }
    }
  }
  return nullptr;
}

GameObject* GameObject::findWithTag(std::string_view tag) {
  for (Scene* s : Engine::current().scenes().loadedScenes())
    for (auto& o : s->objects())
      if (!o->destroyPending() && o->tag_ == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (Scene* s : Engine::current().scenes().loadedScenes())
    for (auto& o : s->objects())
      if (!o->destroyPending() && o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

}  // namespace rf

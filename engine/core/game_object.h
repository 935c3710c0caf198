#pragma once
// GameObject: a named node of a scene with a tag, a layer, an active flag, a
// transform and components. Objects are owned by their scene; hold them through
// Ref<GameObject> when they may be destroyed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace rf {

class Scene;
struct TypeInfo;

class GameObject final : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool a);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  // Components. addComponent runs awake/onEnable at once when the object is active.
  template <class T>
  T* addComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  Component* addComponent(const TypeInfo& type);
  Component* attach(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending()) out.push_back(t);
    return out;
  }
  // Searches this object, then its ancestors. Inactive objects are skipped unless asked.
  template <class T>
  T* getComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
      GameObject* g = t->gameObject();
      if (!includeInactive && !g->activeInHierarchy()) continue;
      if (auto* c = g->getComponent<T>()) return c;
    }
    return nullptr;
  }
  // Depth-first, this object first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* c = getComponent<T>()) return c;
    for (Transform* ch : transform_.children())
      if (auto* c = ch->gameObject()->getComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }

  // Calls a registered method by name on every component that has it.
  void sendMessage(std::string_view method) const;
  void broadcastMessage(std::string_view method) const;  // this object and all below

  // Creates an object in the active scene (under parent when given).
  static GameObject* create(std::string name, Transform* parent = nullptr);
  // Active objects only. A name with '/' is a path from a root object.
  static GameObject* find(std::string_view name);
  static GameObject* findWithTag(std::string_view tag);
  static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);

 private:
  friend class Scene;
  friend class Engine;
  friend class Transform;
  friend class Component;
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending()) out.push_back(t);
    for (Transform* ch : transform_.children()) ch->gameObject()->collectInChildren<T>(out, includeInactive);
  }
  // Re-evaluates awake/enable/disable for this object and everything below.
  void refreshHierarchy();
  void refreshComponents();
  void parentChanged();
  void releaseHold();

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  Transform transform_{this};
  Scene* scene_ = nullptr;
  bool held_ = false;  // built while the lifecycle is held
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace rf

#pragma once
// Template parts of reflection that need GameObject; included by reflect.h.
#include "engine/core/game_object.h"

namespace rf::detail {

template <class T>
T* componentFrom(Object* o) {
  if (!o) return nullptr;
  if (auto* t = dynamic_cast<T*>(o)) return t;
  if (auto* g = dynamic_cast<GameObject*>(o)) return g->getComponent<T>();
  if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject()->getComponent<T>();
  return nullptr;
}

}  // namespace rf::detail

namespace rf {
inline Value FieldTraits<Ref<GameObject>>::to(const Ref<GameObject>& m) {
  return static_cast<Object*>(m.get());
}
}  // namespace rf

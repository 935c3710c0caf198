#pragma once
// Single-instance bases for behaviours (CRTP: `struct RagdollComponents : Singleton<RagdollComponents>`).
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

// Finds its instance lazily and never creates one.
template <class T>
class Singleton : public rf::Behaviour {
 public:
  // The cached instance; when it is missing (never found, or destroyed) the first active
  // T in the loaded scenes is cached. May be null.
  static T* Instance() {
    if (!_instance) _instance = rf::findObjectOfType<T>();
    return _instance.get();
  }

 protected:
  static inline rf::Ref<T> _instance;
};

// The first instance survives scene loads; every later copy destroys its whole object.
// Derived classes that override awake() call SingletonPersistent<T>::awake() first and
// stop when it returns with their object doomed (gameObject()->destroyPending()).
template <class T>
class SingletonPersistent : public rf::Behaviour {
 public:
  static inline rf::Ref<T> Instance;

  void awake() override {
    if (Instance) {
      rf::destroy(gameObject());
      return;
    }
    Instance = static_cast<T*>(this);
    rf::dontDestroyOnLoad(gameObject());
  }
};

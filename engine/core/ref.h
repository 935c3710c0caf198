#pragma once
// Object base and weak references.
//
// Every GameObject and Component is an Object. A Ref<T> is a weak handle: it tests
// false once its target has been destroyed (at the end of the frame in which
// destroy() was called, or at once for immediate destruction on scene unload).
#include <memory>
#include <type_traits>

namespace rf {

class Object {
 public:
  Object() : alive_(std::make_shared<bool>(true)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { *alive_ = false; }

  const std::shared_ptr<bool>& aliveToken() const { return alive_; }
  // True between destroy() and the end of the frame that carries it out.
  bool destroyPending() const { return destroyPending_; }

 protected:
  friend class Engine;
  friend class GameObject;
  bool destroyPending_ = false;

 private:
  std::shared_ptr<bool> alive_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) alive_ = static_cast<const Object*>(p)->aliveToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const { return alive_ && *alive_ ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { ptr_ = nullptr, alive_.reset(); }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<bool> alive_;
};

}  // namespace rf

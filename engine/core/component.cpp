/*
 * Passes a component's calls on to its game object or to the current engine, where routines and
 * delayed calls are kept.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace rf {

Component::~Component() {
  // Uses currentOrNull because current() asserts, and a component may be destroyed with no engine
  // alive.
  if (Engine* e = Engine::currentOrNull()) {
    e->stopRoutines(this);
    e->unregisterComponent(this);
  }
}

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
bool Component::compareTag(std::string_view tag) const { return gameObject_->compareTag(tag); }

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // The pointer is null until the component is attached to an object; before that only the flag
  // changes.
  if (gameObject_) gameObject_->refreshComponents();
}

void Behaviour::invoke(std::string_view method, float delay) {
  // A repeat of -1 marks a single call, since runInvokes repeats only above zero.
  Engine::current().invoke(this, method, delay, -1);
}
void Behaviour::invokeRepeating(std::string_view method, float delay, float repeat) {
  Engine::current().invoke(this, method, delay, repeat);
}
void Behaviour::cancelInvoke(std::string_view method) { Engine::current().cancelInvoke(this, method); }
// An empty name matches each of this behaviour's calls.
void Behaviour::cancelInvoke() { Engine::current().cancelInvoke(this, {}); }
bool Behaviour::isInvoking(std::string_view method) const {
  return Engine::current().isInvoking(this, method);
}
bool Behaviour::isInvoking() const { return Engine::current().isInvoking(this, {}); }
void Behaviour::startRoutine(Routine r) { Engine::current().startRoutine(this, std::move(r)); }
void Behaviour::stopAllRoutines() { Engine::current().stopRoutines(this); }

}  // namespace rf

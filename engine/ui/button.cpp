/*
 * Runs a button's bindings and listeners and works out its tint. checkBuilt and click go through
 * the parallel lists with the same two helpers, receiverOf for the component and argumentValue for
 * the text; the first reports what does not fit, the second warns and goes on. The tint depends on
 * isInteractable and on the pointer flags that setPointerState stores.
 */
#include "engine/ui/button.h"

#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace rf {
namespace {

// A binding's argument text as a value of the method's argument kind.
bool argumentValue(const MethodInfo& m, const std::string& text, Value& out) {
  // A method without arguments accepts whatever text is there, and out stays as the caller made
  // it.
  if (m.arity == 0) return true;
  char* end = nullptr;
  switch (m.argKind) {
    case FieldKind::Bool:
      if (text == "true" || text == "1") return out = Value(true), true;
      if (text == "false" || text == "0" || text.empty()) return out = Value(false), true;
      return false;
    case FieldKind::Int: {
      // A binding without an argument arrives here as empty text and counts as zero, as it counts
      // as false for Bool.
      if (text.empty()) return out = Value(int64_t{0}), true;
      const long long v = std::strtoll(text.c_str(), &end, 10);
      // strtoll stops at the first character it cannot use, so anything left over refuses the
      // text: "12" passes, "12px" and "1.5" do not.
      if (*end) return false;
      return out = Value(static_cast<int64_t>(v)), true;
    }
    case FieldKind::Float:
    case FieldKind::Double: {
      if (text.empty()) return out = Value(0.0), true;
      const double v = std::strtod(text.c_str(), &end);
      if (*end) return false;
      return out = Value(v), true;
    }
    case FieldKind::String:
    case FieldKind::Asset:
      return out = Value(text), true;
    // Other argument kinds have no conversion from text, so a binding to such a method is refused.
    default:
      return false;
  }
}

}  // namespace

// With two scene bindings and no arguments, the resize adds two empty strings, so the new argument
// lands at index 2 beside its target.
void Button::addBinding(GameObject* target, std::string method, std::string argument) {
  // Keep the three lists aligned even when the scene left arguments out.
  onClickArguments.resize(onClickTargets.size());
  onClickTargets.emplace_back(target);
  onClickMethods.push_back(std::move(method));
  onClickArguments.push_back(std::move(argument));
}

namespace {

// The first live component of `target` whose type has `method`.
Component* receiverOf(const GameObject& target, const std::string& method, const MethodInfo*& info) {
  for (const auto& c : target.components()) {
    // A component about to be destroyed is passed over, so a live one further on can still take
    // the call.
    if (c->destroyPending()) continue;
    const TypeInfo* t = typeOf(*c);
    // The search fills info as it goes; it belongs to the returned component and is of use only
    // when the result is not null.
    if (t && (info = t->method(method))) return c.get();
  }
  return nullptr;
}

}  // namespace

void Button::checkBuilt(std::vector<std::pair<std::string, std::string>>& problems) const {
  // Pairs that exist in both lists are checked one by one; a difference in length is reported
  // once, after the loop.
  const size_t n = std::min(onClickTargets.size(), onClickMethods.size());
  for (size_t i = 0; i < n; ++i) {
    const GameObject* target = onClickTargets[i].get();
    const std::string& method = onClickMethods[i];
    const MethodInfo* info = nullptr;
    if (!target) {
      problems.emplace_back("onClickTargets", fmt::format("binding {} has no target", i));
    } else if (!receiverOf(*target, method, info)) {
      problems.emplace_back("onClickMethods",
                            fmt::format("no component of '{}' has a method '{}'", target->name(), method));
    } else {
      Value arg;
      // The conditional makes a temporary string, which the const reference keeps alive to the end
      // of the block.
      const std::string& text = i < onClickArguments.size() ? onClickArguments[i] : std::string();
      if (!argumentValue(*info, text, arg))
        problems.emplace_back("onClickArguments", fmt::format("'{}' does not fit method '{}' ({})", text,
                                                              method, fieldKindName(info->argKind)));
    }
  }
  if (onClickTargets.size() != onClickMethods.size())
    problems.emplace_back("onClickMethods", fmt::format("{} onClickTargets but {} onClickMethods",
                                                        onClickTargets.size(), onClickMethods.size()));
}

void Button::click() {
  // This is a copy held by the const reference, so the name in the warnings does not depend on
  // what the called methods do to the object.
  const std::string& who = gameObject() ? gameObject()->name() : std::string("?");
  // With three targets and two methods, the third target is not called.
  const size_t n = std::min(onClickTargets.size(), onClickMethods.size());
  for (size_t i = 0; i < n; ++i) {
    GameObject* target = onClickTargets[i].get();
    const std::string& method = onClickMethods[i];
    // A binding that cannot run is skipped with a warning, and the ones after it still get their
    // turn.
    if (!target || method.empty()) {
      log::warn("button '{}': binding {} has no {}", who, i,
                target ? "method" : "target (destroyed or unset)");
      continue;
    }
    const MethodInfo* info = nullptr;
    Component* receiver = receiverOf(*target, method, info);
    if (!receiver) {
      log::warn("button '{}': no component of '{}' has a method '{}'", who, target->name(), method);
      continue;
    }
    // Made anew for each binding, since argumentValue leaves it untouched for a method without
    // arguments and an earlier value must not linger.
    Value arg;
    const std::string& text = i < onClickArguments.size() ? onClickArguments[i] : std::string();
    if (!argumentValue(*info, text, arg)) {
      log::warn("button '{}': argument '{}' does not fit method '{}' ({})", who, text, method,
                fieldKindName(info->argKind));
      continue;
    }
    info->call(*receiver, arg);
  }
  // Listeners may add listeners; those run from the next click.
  const size_t count = listeners_.size();
  for (size_t i = 0; i < count && i < listeners_.size(); ++i) listeners_[i]();
}

bool Button::isInteractable() const {
  if (!interactable) return false;
  // The climb starts at the button's own transform, so a CanvasGroup on the same object counts
  // too. A disabled group locks nothing, and one locking group is enough whatever the groups above
  // it say.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (const CanvasGroup* g = t->gameObject()->getComponent<CanvasGroup>();
        g && g->enabled() && !g->interactable)
      return false;
  return true;
}

Color Button::stateColor() const {
  // The order of the tests is the priority: a locked button looks disabled even while held, and a
  // held one looks pressed although the pointer is also over it.
  if (!isInteractable()) return disabledColor;
  if (pressed_) return pressedColor;
  if (highlighted_) return highlightedColor;
  return normalColor;
}

UiImage* Button::graphic() const {
  // An assigned graphic wins over the object's own image. The result is null when there is
  // neither, so callers have to test it.
  if (UiImage* img = targetGraphic.get()) return img;
  return gameObject() ? gameObject()->getComponent<UiImage>() : nullptr;
}

void Button::awake() {
  if (onClickTargets.size() != onClickMethods.size())
    log::warn("button '{}': {} onClickTargets but {} onClickMethods; extra entries are ignored",
              gameObject()->name(), onClickTargets.size(), onClickMethods.size());
}

// click is registered as a method as well, so receiverOf can find it and one button's binding can
// press another.
void Button::reflect(TypeBuilder<Button>& t) {
  t.field("interactable", &Button::interactable)
      .field("onClickTargets", &Button::onClickTargets)
      .field("onClickMethods", &Button::onClickMethods)
      .field("onClickArguments", &Button::onClickArguments)
      .field("targetGraphic", &Button::targetGraphic)
      .field("normalColor", &Button::normalColor)
      .field("highlightedColor", &Button::highlightedColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor)
      .method("click", &Button::click);
}

}  // namespace rf

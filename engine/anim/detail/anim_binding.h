#pragma once
// Path lookup shared by the animation players (engine-internal).
#include <string_view>

namespace rf {
class GameObject;
class Component;
struct AnimationEvent;
}  // namespace rf

namespace rf::detail {

// "" = root; "a/b" = a path of child names; a bare name that is not a direct child is
// searched for below root, depth first. Null when nothing matches.
GameObject* findAnimTarget(GameObject& root, std::string_view path);
// First component on g whose registered type name is typeName.
Component* findComponentByTypeName(GameObject& g, std::string_view typeName);
// Calls the event's method on every component of g that registers it; returns the
// number of receivers.
int sendAnimationEvent(GameObject& g, const AnimationEvent& e);

}  // namespace rf::detail

#pragma once
// Internal: what the engine needs of a component field's value beyond its kind, checked
// when a scene or prefab is read (and so by validate): sizes, radii and masses above
// zero, enum and axis indices in range, particle counts a frame can afford, and mesh,
// clip and controller names that exist. One table, next to the loader, so the rules
// are seen together and the components keep their plain setters.

#include <string>
#include <string_view>

#include "engine/core/reflect.h"

namespace rf::detail {

// "" when `value` (already converted to the field's kind) will do, else why not.
std::string checkFieldValue(std::string_view type, std::string_view field, const Value& value);

}  // namespace rf::detail
